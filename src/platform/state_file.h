#pragma once
// "state.ini" beside settings.ini: what the program remembers of its last use (the window's size
// and place, the scan's range, the folders of the file dialogs). It is kept apart from the
// settings the user chose: it is written at every close, and settings.ini must not appear before
// the port is chosen, since its absence is what opens the port dialog on a first start.
//
// Remembering is a convenience: a file that cannot be read reads as empty, and one that cannot
// be written stays as it was, without a word.
#include "platform/ini_profile.h"

#include <QString>
#include <optional>

class StateFile {
public:
    static const QString FileName;

    // programDir ends with a separator.
    explicit StateFile(const QString& programDir);

    // Nothing when the key is missing or not a whole number.
    std::optional<int> ReadInteger(const QString& section, const QString& key) const;
    // Empty when the key is missing.
    QString ReadString(const QString& section, const QString& key) const;

    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteString(const QString& section, const QString& key, const QString& value);

private:
    IniProfile ini_;
};
