/*
 * Starts the CLI with posix_spawn and returns its pid without waiting, its stdout (and stderr, or
 * stderr joined to stdout) going to files truncated on open.
 */
#include "cli_spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <vector>

extern char** environ;

pid_t SpawnCli(const QStringList& arguments, const QString& outPath, const QString& errPath) {
    // owned keeps the byte arrays alive until posix_spawn, so the argv pointers stay valid;
    // argv[0] is the binary path and the list ends with nullptr.
    std::vector<QByteArray> owned{KONFIGURATOR_CLI_BIN};
    for (const QString& argument : arguments)
        owned.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray out = outPath.toLocal8Bit();
    const QByteArray err = errPath.toLocal8Bit();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errPath.isEmpty())
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // A failed spawn returns 0; the file actions are destroyed either way.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}
