/*
 * Turns the system's English error texts into Russian lines saying what went wrong and what to do.
 * ExplainSystemText tries the conversion patterns first, then the file patterns, and the file
 * patterns fall back to the Reasons table for the part before the first ": ". The port functions
 * pick their line from an OpenFailure or from how the system's text begins. They share
 * PortPermissionHint and the PortMenu name.
 */
#include "platform/error_explanation_rules.h"

#include <QRegularExpression>
#include <array>

namespace {

// The menu path that every port advice line sends the user to.
const QString PortMenu = QStringLiteral("«Опции → Порт...»");

// A system text, compared whole and case-sensitively, paired with its Russian line; both are UTF-8
// literals.
struct Reason {
    const char* system;
    const char* russian;
};

// The system's short texts of a failed file or device operation, alone or before ": <path>".
constexpr std::array Reasons{
    Reason{"File not found", "Файл не найден: проверьте его имя и папку."},
    Reason{"No such file or directory", "Файл или устройство не найдено: проверьте имя и папку."},
    Reason{"Path not found", "Папка не найдена: выберите существующую папку."},
    Reason{"Access denied", "Нет доступа: проверьте права на файл и папку или выберите другую папку."},
    Reason{"Permission denied", "Нет прав: проверьте права на файл и папку или выберите другую папку."},
    Reason{"Operation not permitted",
           "Система не разрешила эту операцию: проверьте права на файл и папку или выберите другую папку."},
    Reason{"Input/output error",
           "Ошибка ввода-вывода: носитель или устройство отключено или неисправно. Подключите его снова и "
           "повторите."},
    Reason{"No space left on device", "На диске нет места: освободите место или выберите другой диск."},
    Reason{"Read-only file system", "Носитель открыт только для чтения: выберите другую папку."},
    Reason{"Device or resource busy",
           "Файл или устройство занято другой программой: закройте её и повторите."},
};

// Searches the table in order and needs an exact match, so a reason with a trailing space or in
// other case gives nullopt.
std::optional<QString> explainReason(const QString& reason) {
    for (const Reason& r : Reasons)
        if (reason == QLatin1String(r.system))
            return QString::fromUtf8(r.russian);
    return std::nullopt;
}

// Group 1 is an optional "$" marking hex input and group 2 is the rest; the dot option lets a
// value with line breaks still match. Example: "'$ZZ' is not a valid integer value" captures "$"
// and "ZZ" and gives the hex line with «ZZ».
std::optional<QString> explainConversion(const QString& text) {
    static const QRegularExpression integer(QStringLiteral(R"(^'(\$?)(.*)' is not a valid integer value$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression date(QStringLiteral(R"(^'(.*)' is not a valid date$)"));
    if (const QRegularExpressionMatch m = integer.match(text); m.hasMatch()) {
        // Tested before the "$" check, so "'$' is not a valid integer value" gives the empty-value
        // line, not the hex one.
        if (m.captured(2).isEmpty())
            return QStringLiteral("Пустое значение — не число: введите число.");
        if (!m.captured(1).isEmpty())
            return QStringLiteral("«%1» — не шестнадцатеричное число: допустимы цифры 0–9 и буквы A–F.")
                .arg(m.captured(2));
        return QStringLiteral("«%1» — не целое число: допустимы только цифры.").arg(m.captured(2));
    }
    // The date line blames the device's clock for the calendar date it sent.
    if (const QRegularExpressionMatch m = date.match(text); m.hasMatch())
        return QStringLiteral(
                   "Устройство передало дату %1, которой нет в календаре: установите на устройстве "
                   "верные дату и время.")
            .arg(m.captured(1));
    return std::nullopt;
}

std::optional<QString> explainFile(const QString& text) {
    static const QRegularExpression unableToWrite(QStringLiteral(R"(^Unable to write to .+$)"));
    // Group 1 chooses read or write and group 2 is the reason in parentheses. Example: "Read error
    // (Access denied): /tmp/a" gives the read line followed by the table's access line.
    static const QRegularExpression readWrite(QStringLiteral(R"(^(Read|Write) error \((.*)\): .+$)"));
    if (unableToWrite.match(text).hasMatch())
        return QStringLiteral("Не удалось записать файл: проверьте, что папка доступна для записи, файл не "
                              "открыт другой программой и на диске есть место.");
    if (const QRegularExpressionMatch m = readWrite.match(text); m.hasMatch()) {
        const QString what = m.captured(1) == QLatin1String("Read") ? QStringLiteral("Ошибка чтения файла.")
                                                                    : QStringLiteral("Ошибка записи файла.");
        const std::optional<QString> reason = explainReason(m.captured(2));
        // An unknown reason still gets the read or write line, with a generic check-the-media
        // sentence in place of the table's line.
        return reason ? what + u' ' + *reason : what + QStringLiteral(" Проверьте носитель и повторите.");
    }
    // "<reason>: <path>" or the reason alone.
    return explainReason(text.section(QStringLiteral(": "), 0, 0));
}

} // namespace

// A text that matches neither group of patterns gives nullopt, so the caller shows the system's
// text alone.
std::optional<QString> ExplainSystemText(const QString& text) {
    if (std::optional<QString> line = explainConversion(text))
        return line;
    return explainFile(text);
}

QString PortPermissionHint(const QString& port) {
    return QStringLiteral(
               "Нет прав на доступ к порту %1: добавьте пользователя в группу dialout (sudo usermod "
               "-aG dialout $USER) и войдите в систему заново.")
        .arg(port);
}

// CannotOpen and None fall through to the generic line about the adapter or a busy port.
QString PortOpenAdvice(const QString& port, OpenFailure failure) {
    switch (failure) {
    case OpenFailure::NoPermission:
        return PortPermissionHint(port);
    case OpenFailure::NotCommHandle:
        return QStringLiteral("%1 — не последовательный порт: выберите порт из списка в %2.")
            .arg(port, PortMenu);
    case OpenFailure::BadSettings:
        return QStringLiteral("Порт %1 не принял настройки: выберите другие скорость или формат в %2.")
            .arg(port, PortMenu);
    case OpenFailure::CannotOpen:
    case OpenFailure::None:
        break;
    }
    return QStringLiteral("Порт %1 не открылся: проверьте, что адаптер подключён и порт не занят другой "
                          "программой, и выберите порт заново в %2.")
        .arg(port, PortMenu);
}

QString PortFailureAdvice(const QString& port, const QString& systemText) {
    // Prefix checks, because the system's text may go on after the reason, for example with ":
    // <path>".
    if (systemText.startsWith(QLatin1String("Permission denied")) ||
        systemText.startsWith(QLatin1String("Operation not permitted")))
        return PortPermissionHint(port);
    // Compared whole: this is the text a refused settings change reports, so it gets the same
    // advice as settings refused at open.
    if (systemText == BadPortSettingsText)
        return PortOpenAdvice(port, OpenFailure::BadSettings);
    // Input/output error, No such device, a refused write: the adapter is gone or failing.
    return QStringLiteral(
               "Порт %1 перестал работать: видимо, адаптер отключён. Подключите его снова и выберите "
               "порт заново в %2.")
        .arg(port, PortMenu);
}
