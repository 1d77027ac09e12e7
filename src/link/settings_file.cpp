/*
 * Maps the port choice, the exchange flags and the register server onto keys of one ini file
 * through IniProfile. The port keys come from the list table, and the flags from a table pairing
 * key names with ExchangeOptions members. The register keys are spelled out in place.
 */
#include "link/settings_file.h"

#include <QFileInfo>

namespace {

// Pairs a key name with the ExchangeOptions member it fills, so that reading and writing share one
// table and stay in step.
struct OptionKey {
    const QString& name;
    bool ExchangeOptions::*flag;
};

const OptionKey OptionKeys[] = {
    {ExchangeOptionKeys::TimeStamps, &ExchangeOptions::timeStamps},
    {ExchangeOptionKeys::ResponseTimes, &ExchangeOptions::responseTimes},
    {ExchangeOptionKeys::Exceptions, &ExchangeOptions::exceptions},
    {ExchangeOptionKeys::Echo, &ExchangeOptions::echo},
    {ExchangeOptionKeys::NoAnswer, &ExchangeOptions::noAnswer},
};

} // namespace

const QString SettingsFile::FileName = QStringLiteral("settings.ini");

// The directory is joined to the name as is, so "/opt/app/" gives "/opt/app/settings.ini".
SettingsFile::SettingsFile(const QString& programDir) : ini_(programDir + FileName) {}

bool SettingsFile::Exists() const {
    return QFileInfo::exists(ini_.FileName());
}

PortChoice SettingsFile::ReadPortChoice() const {
    PortChoice choice;
    choice.port = ini_.ReadString(PortSettings::Section, PortSettings::PortKey, PortSettings::DefaultPort);
    for (const PortListInfo& info : PortLists())
        choice.SetPosition(info.list,
                           ini_.ReadInteger(PortSettings::Section, info.key, info.defaultPosition));
    return choice;
}

void SettingsFile::WritePortChoice(const PortChoice& choice) {
    ini_.WriteString(PortSettings::Section, PortSettings::PortKey, choice.port);
    for (const PortListInfo& info : PortLists())
        WritePosition(info.list, choice.Position(info.list));
}

void SettingsFile::WritePosition(PortList list, int position) {
    // The key comes from the list table, so WritePosition and ReadPortChoice use the same name.
    ini_.WriteInteger(PortSettings::Section, PortListOf(list).key, position);
}

ExchangeOptions SettingsFile::ReadExchangeOptions() const {
    ExchangeOptions options;
    for (const OptionKey& key : OptionKeys)
        options.*key.flag = ini_.ReadInteger(ExchangeOptionKeys::Section, key.name, 0) != 0;
    return options;
}

void SettingsFile::WriteExchangeOptions(const ExchangeOptions& options) {
    for (const OptionKey& key : OptionKeys)
        ini_.WriteInteger(ExchangeOptionKeys::Section, key.name, options.*key.flag ? 1 : 0);
}

namespace {
// Section name shared by the register read and write, which must agree on it.
const QString RegisterSection = QStringLiteral("Register");
} // namespace

RegisterSettings SettingsFile::ReadRegisterSettings() const {
    RegisterSettings settings;
    settings.host = ini_.ReadString(RegisterSection, QStringLiteral("Host"), {});
    // The default comes from RegisterSettings itself, so a missing or non-numeric key keeps that
    // value.
    settings.port = ini_.ReadInteger(RegisterSection, QStringLiteral("Port"), settings.port);
    settings.database = ini_.ReadString(RegisterSection, QStringLiteral("Database"), {});
    settings.user = ini_.ReadString(RegisterSection, QStringLiteral("User"), {});
    settings.password = ini_.ReadString(RegisterSection, QStringLiteral("Password"), {});
    // Only exactly 1 turns this on; unlike the exchange flags, 2 reads as off.
    settings.listsWhenDown = ini_.ReadInteger(RegisterSection, QStringLiteral("ListsWhenDown"), 0) == 1;
    return settings;
}

void SettingsFile::WriteRegisterSettings(const RegisterSettings& settings) {
    ini_.WriteString(RegisterSection, QStringLiteral("Host"), settings.host);
    ini_.WriteInteger(RegisterSection, QStringLiteral("Port"), settings.port);
    ini_.WriteString(RegisterSection, QStringLiteral("Database"), settings.database);
    ini_.WriteString(RegisterSection, QStringLiteral("User"), settings.user);
    ini_.WriteString(RegisterSection, QStringLiteral("Password"), settings.password);
    // Written as 1 or 0, the form the read accepts.
    ini_.WriteInteger(RegisterSection, QStringLiteral("ListsWhenDown"), settings.listsWhenDown ? 1 : 0);
}
