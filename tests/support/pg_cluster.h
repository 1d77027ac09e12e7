#pragma once
// A throw-away PostgreSQL server for a test: a cluster made by initdb in a temporary folder,
// listening only on a socket in that folder, stopped and removed with the object. The server runs
// as an unprivileged user (nobody) when the tests run as root, which PostgreSQL refuses to be.
#include "register/serial_register.h"

#include <QString>
#include <QTemporaryDir>

class PgCluster {
public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Empty when the server runs; otherwise what went wrong, with the server's log.
    const QString& Error() const { return error_; }
    // The connection to the cluster's own database as its superuser.
    RegisterSettings Settings() const;

    bool Stop();
    bool Start();

private:
    bool run(const QStringList& command, QString* output = nullptr);

    QTemporaryDir dir_;
    QString bin_;
    bool asNobody_ = false;
    bool running_ = false;
    QString error_;
};
