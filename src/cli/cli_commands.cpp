/*
 * Runs konfigurator-cli from a table of commands, each with its usage arguments, summary, an
 * optional adder of its own options, and an optional runner. RunCli takes the first argument as
 * the command's name. It builds a parser from the help option, the common options and the
 * command's own, and parses the rest of the line. It then handles --help, refuses unbuilt commands
 * and stray arguments, reads the common options, resolves the program directory and calls the
 * runner. Every return is a StationExit number; problems with the command line give Usage.
 */
#include "cli/cli_commands.h"

#include "cli/cli_output.h"
#include "cli/common_options.h"
#include "cli/flash_command.h"
#include "cli/poll_command.h"
#include "cli/ports_command.h"
#include "cli/profile_command.h"
#include "cli/run_command.h"
#include "cli/scan_command.h"
#include "cli/serial_command.h"
#include "cli/write_command.h"

#include <QCommandLineParser>
#include <cstdio>
#include <functional>

namespace {

const QString ProgramName = QStringLiteral("konfigurator-cli");

struct Command {
    QString name;
    QString arguments; // the positional part of its usage line; empty for a command that takes none
    QString summary;
    std::function<void(QCommandLineParser&)> addOptions;
    // Empty for a command not built yet.
    std::function<StationExit(const QCommandLineParser&, const CommonOptions&, CliOutput&)> run;
};

// Built once, on first use. The order here is the order of the program help; entries with no
// option adder take only the common options.
const QList<Command>& commands() {
    static const QList<Command> table{
        {"ports",
         {},
         "Последовательные порты с постоянными именами, изготовителем, изделием и серийным номером.",
         {},
         RunPorts},
        {"scan",
         {},
         "Поиск устройств на линии: диапазон адресов, одна скорость или все.",
         AddScanOptions,
         RunScan},
        {"poll", "ADDR", "Опрос устройства.", {}, RunPoll},
        {"write", "ADDR", "Запись адреса, скорости, регистров, времени и даты.", AddWriteOptions, RunWrite},
        {"serial", "ADDR NUMBER|--next|--resolve", "Запись серийного номера.", AddSerialOptions, RunSerial},
        {"flash", "ADDR FILE|--broadcast FILE", "Обновление прошивки.", AddFlashOptions, RunFlash},
        {"profile",
         "save|apply ADDR FILE",
         "Профиль настроек устройства: сохранить с устройства или записать в него.",
         {},
         RunProfile},
        {"run", "JOB --address ADDR",
         "Задание станции: его этапы по порядку на устройстве слота, запись в файл результатов. "
         "С несколькими --port или с --slots FILE — на всех слотах сразу, каждый слот своим "
         "процессом; код завершения 0, когда все слоты завершились успешно, иначе код первого по "
         "порядку слота с ошибкой.",
         AddRunOptions, RunJob},
    };
    return table;
}

// Each write is flushed at once, so text reaches a pipe in order even when stdout and stderr are
// mixed.
void print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString programHelp() {
    QString text = QStringLiteral("Использование: %1 КОМАНДА [параметры]\n"
                                  "Конфигуратор без окна: те же операции над устройствами для "
                                  "производственной линии.\n\nКоманды:\n")
                       .arg(ProgramName);
    // The name is padded to 10 columns so the summaries line up; commands with no runner are
    // marked as not ready.
    for (const Command& command : commands())
        text += QStringLiteral("  %1%2%3\n")
                    .arg(command.name.leftJustified(10))
                    .arg(command.summary)
                    .arg(command.run ? QString() : QStringLiteral(" (ещё не готова)"));
    text += QStringLiteral("\nПараметры каждой команды: %1 КОМАНДА --help\n\nКоды завершения:\n")
                .arg(ProgramName);
    // Lists every number from Ok's to ResultsFile's, right-aligned in two columns, each with its
    // StationExitName.
    for (int code = int(StationExit::Ok); code <= int(StationExit::ResultsFile); ++code)
        text += QStringLiteral("  %1  %2\n").arg(code, 2).arg(StationExitName(StationExit(code)));
    return text;
}

QString usageHint() {
    return QStringLiteral("Справка: %1 --help").arg(ProgramName);
}

int usageError(const QString& message, const QString& hint) {
    print(stderr, message + u'\n' + hint + u'\n');
    return int(StationExit::Usage);
}

QString commandHelp(const Command& command, const QCommandLineParser& parser) {
    // Qt's own usage line names neither the command nor its arguments: it is replaced.
    QString options = parser.helpText();
    // Drops Qt's first line, its usage line, up to and including the newline. With no newline,
    // indexOf gives -1 and the whole text is kept.
    options = options.mid(options.indexOf(u'\n') + 1);
    QString usage = QStringLiteral("Использование: %1 %2 [параметры]").arg(ProgramName, command.name);
    if (!command.arguments.isEmpty())
        usage += u' ' + command.arguments;
    QString text = usage + u'\n' + command.summary + u'\n';
    if (!command.run)
        text += QStringLiteral("Эта команда ещё не готова в этой версии программы.\n");
    return text + options;
}

} // namespace

int RunCli(const QStringList& arguments) {
    if (arguments.size() < 2)
        return usageError(QStringLiteral("Не указана команда."), usageHint());
    const QString name = arguments.at(1);
    // The help words are the program's help only as the first argument; after a command's name,
    // --help goes to that command's parser.
    if (name == "--help" || name == "-h" || name == "help") {
        print(stdout, programHelp());
        return int(StationExit::Ok);
    }
    const Command* command = nullptr;
    for (const Command& each : commands())
        if (each.name == name)
            command = &each;
    if (!command)
        return usageError(QStringLiteral("Неизвестная команда: %1").arg(name), usageHint());

    QCommandLineParser parser;
    // A word after a single dash is read as one long option ("-json" as "--json"), not as a
    // cluster of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "Эта справка.");
    parser.addOption(help);
    AddCommonOptions(parser);
    if (command->addOptions)
        command->addOptions(parser);
    const QString commandHint = QStringLiteral("Справка: %1 %2 --help").arg(ProgramName, command->name);
    QStringList rest = arguments.mid(2);
    // parse() skips its first element as the program's name, so the name goes back in front and
    // the command's name is left out. "konfigurator-cli poll 5 --json" is parsed as
    // ["konfigurator-cli", "5", "--json"], giving the positional argument "5".
    rest.prepend(arguments.first());
    if (!parser.parse(rest))
        return usageError(parser.errorText(), commandHint);
    // Help is checked before the runner, so an unbuilt command still prints its help, with the
    // not-ready note from commandHelp.
    if (parser.isSet(help)) {
        print(stdout, commandHelp(*command, parser));
        return int(StationExit::Ok);
    }
    // One place says so for every command not built yet: nothing is sent, no result is made up.
    if (!command->run)
        return usageError(
            QStringLiteral("Команда «%1» ещё не готова в этой версии программы.").arg(command->name),
            usageHint());
    // Only commands with no usage arguments are checked for extra positional arguments here; the
    // rest are left to the command's runner.
    if (command->arguments.isEmpty() && !parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("Лишний аргумент: %1").arg(parser.positionalArguments().first()),
                          commandHint);
    CommonOptions options;
    if (const QString error = ReadCommonOptions(parser, options); !error.isEmpty())
        return usageError(error, commandHint);
    // CliOutput exists only from here on. Earlier errors go to stderr as plain text through print,
    // even under --json.
    CliOutput output(options.json, options.slotProgress);
    // A program directory that cannot be resolved is reported through the output as Internal, not
    // as a usage error.
    if (const QString error = ResolveCommandProgramDir(options); !error.isEmpty()) {
        output.Message(error);
        return int(StationExit::Internal);
    }
    return int(command->run(parser, options, output));
}
