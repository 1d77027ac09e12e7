#pragma once
// What the window's status bar says of this station's serial numbers in doubt in the register.
#include "register/serial_register.h"

#include <QList>
#include <QString>

// Empty when no number is in doubt.
QString InDoubtText(const QList<RegisterEntry>& inDoubt);
QString InDoubtToolTip(const QList<RegisterEntry>& inDoubt);
