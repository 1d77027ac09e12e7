/*
 * Tests how ExchangeLogFormat renders the TX, RX, echo and no-answer log lines. A default-built
 * format gives the bare lines, while setting options adds a time stamp in front and, for RX lines,
 * the exception meaning and the response time after the bytes.
 */
#include "link/exchange_log_format.h"

#include <gtest/gtest.h>

namespace {

// The 42 ms prints as three digits, as "14:05:09.042" in the stamped lines shows.
const QTime At(14, 5, 9, 42);
// An answer from device 0x11 with function 0x84, which is function 0x04 with bit 7 set, and
// exception code 02.
const QByteArray Exception = QByteArray::fromHex("11840212C2");

} // namespace

TEST(ExchangeLogFormat, WithEveryOptionOffTheLinesAreThePlainOnes) {
    const ExchangeLogFormat plain;
    EXPECT_EQ(plain.TxLine("010400010002200B", At), QString("TX:  010400010002200B"));
    // With every option off, the plain RX line leaves out the exception meaning and the 12 ms
    // time, even though a 0x04 request and a time are passed.
    EXPECT_EQ(plain.RxLine(" 11 84 02 12 C2", "", Exception, 0x04, At, 12.0), QString("RX:  11 84 02 12 C2"));
}

TEST(ExchangeLogFormat, OptionsAddStampResponseTimeAndExceptionMeaning) {
    ExchangeLogFormat f;
    // With the first three options set, both the stamp and the trailing parts appear. The 11.6 ms
    // time is printed rounded, as "12 мс".
    f.options = {true, true, true, false};
    EXPECT_EQ(f.TxLine("1184", At), QString("14:05:09.042 TX:  1184"));
    EXPECT_EQ(
        f.RxLine(" 11 84 02 12 C2", "", Exception, 0x04, At, 11.6),
        QString("14:05:09.042 RX:  11 84 02 12 C2   <- исключение 02: недопустимый адрес данных   (12 мс)"));
    // No request before it: no response time; a spoilt answer is not read as an exception.
    EXPECT_EQ(f.RxLine(" 11 84 02 12 C3", " bad", Exception, 0x04, At, std::nullopt),
              QString("14:05:09.042 RX:  11 84 02 12 C3 bad"));
    // An echo line is stamped like the others and shows its bytes as spaced hex pairs.
    EXPECT_EQ(f.EchoLine(QByteArray::fromHex("1104"), At), QString("14:05:09.042 ЭХО:  11 04"));
    EXPECT_EQ(f.NoAnswerLine(2000, At), QString("14:05:09.042 нет ответа (ожидание 2000 мс)"));
    // A default-built format writes the no-answer line with no stamp.
    EXPECT_EQ(ExchangeLogFormat{}.NoAnswerLine(1000, At), QString("нет ответа (ожидание 1000 мс)"));
}
