/*
 * Tests the rules that turn system and library error texts into Russian advice lines.
 * ExplainSystemText maps a known English text to one line and gives no value for other texts,
 * including the program's own Russian messages. PortOpenAdvice covers a failed open, chosen by
 * failure kind, and PortFailureAdvice covers an open port, chosen by error text. Every line they
 * give in these tests names the port. Permission failures on either path give the same
 * PortPermissionHint line.
 */
#include "platform/error_explanation_rules.h"

#include <gtest/gtest.h>

TEST(ErrorExplanationRules, KnownSystemTextsGetARussianLine) {
    struct Case {
        QString text;
        std::optional<QString> line;
    };
    // A leading '$' marks the value as hexadecimal and is dropped from the quoted text, while
    // "12a" is judged as decimal. A write error with a known cause in parentheses gets the general
    // line plus a line for that cause, whereas an unknown cause ("something odd") gets only the
    // general read line.
    const Case cases[] = {
        {"'$ZZ' is not a valid integer value",
         "«ZZ» — не шестнадцатеричное число: допустимы цифры 0–9 и буквы A–F."},
        {"'12a' is not a valid integer value", "«12a» — не целое число: допустимы только цифры."},
        {"'' is not a valid integer value", "Пустое значение — не число: введите число."},
        {"'31.02.2024' is not a valid date", "Устройство передало дату 31.02.2024, которой нет в календаре: "
                                             "установите на устройстве верные дату и "
                                             "время."},
        {"Operation not permitted: /home/u/sn_device.txt",
         "Система не разрешила эту операцию: проверьте права на файл и папку или выберите другую папку."},
        {"Input/output error",
         "Ошибка ввода-вывода: носитель или устройство отключено или неисправно. Подключите его снова и "
         "повторите."},
        {"Access denied: /root/a.tcf",
         "Нет доступа: проверьте права на файл и папку или выберите другую папку."},
        {"Write error (No space left on device): /tmp/a.txt",
         "Ошибка записи файла. На диске нет места: освободите место или выберите другой диск."},
        {"Read error (something odd): /tmp/a.txt", "Ошибка чтения файла. Проверьте носитель и повторите."},
        {"Unable to write to /opt/k/settings.ini", "Не удалось записать файл: проверьте, что папка доступна "
                                                   "для записи, файл не открыт другой программой "
                                                   "и на диске есть место."},
        // The program's own texts and texts it does not know get nothing.
        {"Поле Адрес пусто!", std::nullopt},
        {"Oшибка открытия com порта!", std::nullopt},
        {"Something: Input/output error", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExplainSystemText(c.text), c.line) << c.text.toStdString();
}

TEST(ErrorExplanationRules, EveryPortLineNamesThePort) {
    const QString port = "/dev/ttyUSB0";
    // The failure is printed as a number because the enum has no text form for the stream.
    for (const OpenFailure failure : {OpenFailure::CannotOpen, OpenFailure::NotCommHandle,
                                      OpenFailure::BadSettings, OpenFailure::NoPermission})
        EXPECT_TRUE(PortOpenAdvice(port, failure).contains(port)) << int(failure);
    // The texts mix system messages with a Russian port-settings text, and each must still lead to
    // a line that names the port.
    for (const char* text : {"Input/output error", "Error writing to device", "Permission denied",
                             "неверные параметры порта!", "No such device"})
        EXPECT_TRUE(PortFailureAdvice(port, text).contains(port)) << text;
}

TEST(ErrorExplanationRules, PortLinesSayWhatToDo) {
    const QString port = "/dev/ttyUSB0";
    // No right to the device: the dialout hint, for the open and for the open port alike.
    EXPECT_EQ(PortOpenAdvice(port, OpenFailure::NoPermission), PortPermissionHint(port));
    // Both "Permission denied" and "Operation not permitted" from an open port lead to the same
    // hint as a refused open.
    EXPECT_EQ(PortFailureAdvice(port, "Permission denied"), PortPermissionHint(port));
    EXPECT_EQ(PortFailureAdvice(port, "Operation not permitted"), PortPermissionHint(port));
    EXPECT_TRUE(PortPermissionHint(port).contains("sudo usermod -aG dialout $USER"));
    // The adapter pulled out: plug it in again and choose the port again.
    EXPECT_EQ(
        PortFailureAdvice(port, "Input/output error"),
        "Порт /dev/ttyUSB0 перестал работать: видимо, адаптер отключён. Подключите его снова и выберите "
        "порт заново в «Опции → Порт...».");
    // BadPortSettingsText reported by an open port gives the same line as an open that failed on
    // bad settings, so both paths share one piece of advice.
    EXPECT_EQ(PortFailureAdvice(port, BadPortSettingsText), PortOpenAdvice(port, OpenFailure::BadSettings));
    // The advice for a port that cannot be opened must tell the user to check that no other
    // program holds it.
    EXPECT_TRUE(PortOpenAdvice(port, OpenFailure::CannotOpen).contains("не занят другой программой"));
}
