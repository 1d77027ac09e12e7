#pragma once
// konfigurator-cli started without waiting for it, as a line's scripts start many at once: its
// stdout and stderr go to files. The caller reaps it by its id (waitpid, wait4), so other children
// (simulators a QProcess owns) are left to their owners.
#include <QString>
#include <QStringList>
#include <sys/types.h>

// 0 when it could not be started. Without errPath stderr goes into the stdout file.
pid_t SpawnCli(const QStringList& arguments, const QString& outPath, const QString& errPath = {});
