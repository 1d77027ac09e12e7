/*
 * Turns a hex data file's lines into one data string: the trimmed first line must equal the
 * header, and each later trimmed line is appended with nothing between.
 */
#include "commands/hex_data_file.h"

#include "platform/cp1251_text.h"
#include "protocol/text_trim.h"

#include <QStringList>

const QString HexDataTexts::Header = ";hex data file";
const QString HexDataTexts::WrongFormatMessage = "Не верный формат файла!";

std::optional<QString> ReadHexDataFile(const QString& path) {
    return HexDataFromLines(ReadCp1251Lines(path));
}

std::optional<QString> HexDataFromLines(const QStringList& lines) {
    if (lines.isEmpty() || TrimBlanksAndControls(lines.front()) != HexDataTexts::Header)
        return std::nullopt;
    QString data;
    // Starting at 1 skips the header; a file holding only the header gives an empty string, not
    // nothing.
    for (qsizetype i = 1; i < lines.size(); ++i)
        data += TrimBlanksAndControls(lines.at(i));
    return data;
}
