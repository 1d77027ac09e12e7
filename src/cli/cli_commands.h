#pragma once
// konfigurator-cli COMMAND [options]: the commands, their help, and the dispatch to them.
#include <QStringList>

// arguments: the whole command line, the program's name first. Returns the exit code.
int RunCli(const QStringList& arguments);
