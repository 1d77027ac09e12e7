#pragma once
// Where a line's serial-number register is: a PostgreSQL server, kept in settings.ini's section
// "Register". Without a server named, the serial-number lists alone serve, as they always have.
#include <QString>

struct RegisterSettings {
    QString host; // a server's name or address, or the folder of its socket
    int port = 5432;
    QString database;
    QString user;
    // Empty: the server asks none, or the user's ~/.pgpass has it.
    QString password;
    // When the server cannot be reached: false (the default) refuses the write; true gives the
    // number from the list alone and enters it into the register once the server answers again.
    bool listsWhenDown = false;

    bool Configured() const { return !host.isEmpty() && !database.isEmpty(); }
    // "host:port/database", as messages name the server.
    QString ServerName() const { return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database); }
    bool operator==(const RegisterSettings&) const = default;
};

// Every message of the register begins so.
inline const QString RegisterMessagePrefix = QStringLiteral("Регистр серийных номеров");
