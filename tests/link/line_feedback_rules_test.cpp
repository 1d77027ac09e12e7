/*
 * Checks the texts and the echo test used to explain a failed exchange: the message for a silent
 * device, the notice when the stored port is not listed, and when received bytes look like the
 * request echoed in front of an answer.
 */
#include "link/exchange_options.h"
#include "link/line_feedback_rules.h"

#include <gtest/gtest.h>

TEST(LineFeedbackRules, ASilentWindowNamesAddressPortSpeedAndWait) {
    // The address is shown in decimal and then in hex with an h suffix, so 17 becomes 11h and 250
    // becomes FAh.
    EXPECT_EQ(SilentWindowText({17, "/dev/ttyUSB0", 9600, 1000}),
              QString("Нет ответа от устройства 17 (11h): порт /dev/ttyUSB0, 9600 бит/с, ожидание 1000 мс. "
                      "Проверьте порт, скорость и адрес."));
    EXPECT_TRUE(SilentWindowText({250, "COM3", 115200, 2000})
                    .startsWith("Нет ответа от устройства 250 (FAh): "
                                "порт COM3, 115200 бит/с"));
}

TEST(LineFeedbackRules, AStoredPortMissingFromTheListNamesBothPorts) {
    struct Case {
        QString stored;
        QStringList listed;
        std::optional<QString> text;
    };
    // A notice comes only when ports exist and none matches the stored name exactly. An empty
    // stored name is shown by a placeholder, and the first listed port is named as the one taken.
    const Case cases[] = {
        {"/dev/ttyUSB0", {"/dev/ttyS0", "/dev/ttyUSB0"}, std::nullopt},
        // No port at all: the stored one is kept (the system's own message says there is none).
        {"/dev/ttyUSB0", {}, std::nullopt},
        // Letter case counts, as in the choice itself.
        {"/dev/ttyusb0",
         {"/dev/ttyUSB0"},
         "Порт /dev/ttyusb0 из настроек не найден в системе; взят /dev/ttyUSB0. Другой порт можно выбрать в "
         "«Опции → Порт...»."},
        {"",
         {"/dev/ttyS0"},
         "Порт (пусто) из настроек не найден в системе; взят /dev/ttyS0. Другой порт можно выбрать в "
         "«Опции → Порт...»."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortFallbackText(c.stored, c.listed), c.text) << c.stored.toStdString();
}

TEST(LineFeedbackRules, AnEchoIsTheWholeRequestInFrontOfAnAnswerThatFailsItsChecksum) {
    // Received bytes count as an echo only when they start with the whole request, more bytes
    // follow, the checksum failed and echo removal is off.
    const QByteArray request = QByteArray::fromHex("110400010002229B");
    const QByteArray answer = QByteArray::fromHex("11040411040000AEB8");
    struct Case {
        QByteArray received;
        bool checksumOk;
        bool echoRemovalOn;
        bool echo;
    };
    const Case cases[] = {
        {request + answer, false, false, true},
        {request + answer, false, true, false}, // the removal is on: not this hint
        {answer, true, false, false},
        {request, true, false, false}, // the request alone is no answer with an echo
        {request.left(4) + answer, false, false, false},
        {QByteArray(), false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikeEchoedAnswer(c.received, request, c.checksumOk, c.echoRemovalOn), c.echo)
            << c.received.toHex().toStdString();
    // An empty request never matches, whatever was received.
    EXPECT_FALSE(LooksLikeEchoedAnswer(request + answer, QByteArray(), false, false));
}

TEST(LineFeedbackRules, TheEchoHintNamesTheMenuItem) {
    // Checked against the caption constant itself, so the hint must follow any renaming of the
    // option.
    EXPECT_TRUE(EchoHintText().contains("«Опции → " + EchoOptionCaption + "»"));
}
