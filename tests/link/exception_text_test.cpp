#include "link/exception_text.h"

#include <gtest/gtest.h>

TEST(ExceptionText, CodesOneToFourByNameTheRestByNumber) {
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

TEST(ExceptionText, AnExceptionIsTheRequestsFunctionWithBitSevenAdded) {
    const QString invalidAddress = "   <- исключение 02: недопустимый адрес данных";
    struct Case {
        const char* answer;
        std::optional<uint8_t> request;
        QString annotation;
    } cases[] = {
        {"11840212C2", 0x04, invalidAddress},
        // A plain answer, an answer to another function, and no request known.
        {"110402110400", 0x04, ""},
        {"11840212C2", 0x06, ""},
        {"11840212C2", std::nullopt, ""},
        // The loader's function EA has bit 7 already: its start answer is no exception.
        {"01EA530000", 0xEA, ""},
        // Too short to hold a code.
        {"1184", 0x04, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionAnnotation(QByteArray::fromHex(c.answer), c.request), c.annotation) << c.answer;
}
