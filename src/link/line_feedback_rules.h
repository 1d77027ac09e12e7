#pragma once
// What the status bar says when the line gives the user nothing to go on: a request left
// unanswered, a stored port that is gone, an answer that starts with the request's own bytes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// An exchange window that closed without a byte received after its request.
struct SilentWindow {
    int address = 0; // the device the window's last request went to
    QString port;
    int baudRate = 0;
    int waitMs = 0; // the window's length
};

QString SilentWindowText(const SilentWindow& window);

// The stored port is not among those listed and the port settings take another instead: which
// one was missing and which was taken. Nothing when the stored one is used.
std::optional<QString> PortFallbackText(const QString& stored, const QStringList& listed);

// An answer whose checksum fails and that begins with the whole request: the adapter handed the
// request back in front of the answer, and the echo removal is off.
bool LooksLikeEchoedAnswer(const QByteArray& answer, const QByteArray& request, bool checksumOk,
                           bool echoRemovalOn);
// Names the menu item that switches the echo removal on.
QString EchoHintText();
