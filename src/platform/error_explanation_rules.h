#pragma once
// Russian lines beside the system's English error texts: what went wrong and what to do. The
// system's text itself is always shown as it is; these only stand beside it.
#include "platform/serial_transport.h"

#include <QString>
#include <optional>

// The port component's text for line settings the device refused.
inline const QString BadPortSettingsText = QStringLiteral("неверные параметры порта!");

// For a text the program knows ("'$ZZ' is not a valid integer value", "Operation not permitted:
// <path>", ...); nothing for any other text.
std::optional<QString> ExplainSystemText(const QString& text);

// The lines that follow a port's error, naming the port: after the component's text when it
// could not be opened, after the system's text when the open port failed.
QString PortOpenAdvice(const QString& port, OpenFailure failure);
QString PortFailureAdvice(const QString& port, const QString& systemText);
// The user lacks the right to open the device.
QString PortPermissionHint(const QString& port);
