/*
 * Keeps the remembered values in state.ini through an IniProfile: integers are written as decimal
 * text and read back through IniInteger, and a write that throws EInOutError is dropped so callers
 * never see it.
 */
#include "platform/state_file.h"

#include "platform/errors.h"

const QString StateFile::FileName = QStringLiteral("state.ini");

// The path is a plain concatenation, so programDir must already end with a separator.
StateFile::StateFile(const QString& programDir) : ini_(programDir + FileName) {}

std::optional<int> StateFile::ReadInteger(const QString& section, const QString& key) const {
    return IniInteger(ReadString(section, key));
}

QString StateFile::ReadString(const QString& section, const QString& key) const {
    return ini_.ReadString(section, key, QString());
}

void StateFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void StateFile::WriteString(const QString& section, const QString& key, const QString& value) {
    try {
        ini_.WriteString(section, key, value);
    } catch (const EInOutError&) {
        // A folder the user cannot write to keeps the program working; it only forgets.
    }
}
