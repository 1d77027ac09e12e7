/*
 * Checks how exception codes are named. Codes 1 to 4 get words and any other code shows its
 * number. Only answers whose function byte has bit seven set get a note.
 */
#include "link/exception_text.h"

#include <gtest/gtest.h>

TEST(ExceptionText, CodesOneToFourByNameTheRestByNumber) {
    // 0x0B lies outside 1 to 4, so it appears as two uppercase hex digits.
    const std::pair<uint8_t, QString> cases[] = {
        {0x01, "недопустимая функция"},
        {0x02, "недопустимый адрес данных"},
        {0x03, "недопустимое значение данных"},
        {0x04, "отказ устройства"},
        {0x0B, "код исключения 0B"},
    };
    for (const auto& [code, meaning] : cases)
        EXPECT_EQ(ExceptionMeaning(code), meaning) << int(code);
}

TEST(ExceptionText, OnlyAnswersWithBitSevenOfTheFunctionAreAnnotated) {
    // Function byte 0x84 has bit seven set, and the third byte, 02, is the code.
    EXPECT_EQ(ExceptionAnnotation(QByteArray::fromHex("11840212C2")),
              QString("   <- исключение 02: недопустимый адрес данных"));
    // Function 0x04 lacks bit seven, so the answer gets no note.
    EXPECT_EQ(ExceptionAnnotation(QByteArray::fromHex("110402110400")), QString());
    // Too short to hold a code.
    EXPECT_EQ(ExceptionAnnotation(QByteArray::fromHex("1184")), QString());
}
