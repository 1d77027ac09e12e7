/*
 * Registers the options every command shares on a QCommandLineParser and copies what was given
 * into CommonOptions. AddCommonOptions must run before the parser processes the arguments.
 * ReadCommonOptions then fills the struct and checks the ports and --program-dir.
 * ResolveCommandProgramDir fills programDir when --program-dir was left out, creating that folder
 * when needed.
 */
#include "cli/common_options.h"

#include "platform/program_dir.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

// Tells a line option left out (nullopt) from one given with any value, even an empty one, so that
// only the options actually given are put over settings.ini.
std::optional<QString> valueOf(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name))
        return std::nullopt;
    return parser.value(name);
}

} // namespace

void AddCommonOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {"port",
         "Порт: путь устройства или постоянное имя (/dev/serial/by-id/...); можно повторять. "
         "По умолчанию порт из settings.ini.",
         "PATH"},
        {"slots", "Файл карты слотов станции.", "FILE"},
        {"baud", "Скорость, бит/с (по умолчанию из settings.ini).", "BAUD"},
        {"data-bits", "Биты данных: 7 или 8 (по умолчанию из settings.ini).", "BITS"},
        {"parity", "Чётность: none, even, odd, mark, space (по умолчанию из settings.ini).", "PARITY"},
        {"stop-bits", "Стоповые биты: 1, 1.5 или 2 (по умолчанию из settings.ini).", "BITS"},
        {"flow", "Управление потоком: none, hardware, software (по умолчанию из settings.ini).", "FLOW"},
        {"program-dir",
         "Папка программы с settings.ini, таблицей типов и списками серийных номеров "
         "(по умолчанию та же, что у окна).",
         "DIR"},
        {"json", "Результаты на stdout по одному объекту JSON в строке."},
        {"log", "Дописывать журнал обмена в файл (те же строки, что в окне).", "FILE"},
    });
    // Between a run on several slots and its slots' processes only.
    QCommandLineOption slotProgress(QStringLiteral("slot-progress"));
    slotProgress.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(slotProgress);
}

// Fills the plain fields and line settings before any check. If a check fails, options already
// holds what was read, and the first bad value ends the reading with its message.
QString ReadCommonOptions(const QCommandLineParser& parser, CommonOptions& options) {
    options.ports = parser.values("port");
    options.slotsFile = parser.value("slots");
    options.json = parser.isSet("json");
    options.slotProgress = parser.isSet("slot-progress");
    options.logFile = parser.value("log");
    options.line = {valueOf(parser, "baud"), valueOf(parser, "data-bits"), valueOf(parser, "parity"),
                    valueOf(parser, "stop-bits"), valueOf(parser, "flow")};
    // A port of only spaces, such as --port " ", is refused here rather than taken as the
    // settings.ini port that an empty list stands for.
    for (const QString& port : options.ports)
        if (port.trimmed().isEmpty())
            return QStringLiteral("Пустое имя порта в --port");
    if (parser.isSet("program-dir")) {
        options.programDir = parser.value("program-dir");
        if (options.programDir.isEmpty())
            return QStringLiteral("Пустая папка в --program-dir");
        // Keeps the trailing separator that programDir needs: "/opt/st" becomes "/opt/st/", and
        // "/opt/st/" stays as it is.
        if (!options.programDir.endsWith(u'/'))
            options.programDir += u'/';
    }
    return {};
}

// A programDir already given is left untouched. Otherwise the folder is chosen from the
// executable's folder and the per-user data folder, then prepared.
QString ResolveCommandProgramDir(CommonOptions& options) {
    if (!options.programDir.isEmpty())
        return {};
    // The window's folder: beside a portable copy, the per-user data folder for an installed one.
    const QString executableDir = QCoreApplication::applicationDirPath() + u'/';
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    options.programDir = ResolveProgramDir(executableDir, dataDir);
    // A false return still leaves programDir set to the chosen folder, but the command gets the
    // message instead of an empty string.
    if (!PrepareProgramDir(options.programDir, InstalledDataDir(executableDir)))
        return QStringLiteral("Не удалось создать папку ") + options.programDir;
    return {};
}
