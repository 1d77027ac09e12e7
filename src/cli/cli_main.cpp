#include "cli/cli_commands.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The window's name: the same per-user folder of settings.ini, types and serial lists.
    QCoreApplication::setApplicationName("Конфигуратор");
    return RunCli(QCoreApplication::arguments());
}
