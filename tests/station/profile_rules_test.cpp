/*
 * Tests for device profiles. A DeviceProfile holds a speed index, the status and control register
 * bytes and a clock choice. ProfileText writes it as commented key=value lines, and ParseProfile
 * reads such text back or reports the first bad line. ProfileFromAnswer builds a profile from a
 * decoded register-read answer while leaving address and serial number out. SaveProfile and
 * LoadProfile carry the same text to and from a file, and RegisterBitsD7First splits a byte into
 * bits with the highest bit first.
 */
#include "station/profile_rules.h"

#include "protocol/answer_decoder.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

// A valid text with all four keys, so that a file built around it has its only fault after these
// lines.
const QString Complete = "speed=9600\nstatus=00000101\ncontrol=10000000\nclock=station\n";

TEST(ProfileText, RoundTripIsExact) {
    // Edge profiles. Speed index 0 and 7 are the first and last of the eight rates. Registers are
    // all zero, all ones, and mixed patterns, and both clock choices appear.
    const DeviceProfile profiles[] = {
        {0, 0x00, 0x00, ProfileClock::Station},
        {7, 0xFF, 0xFF, ProfileClock::Keep},
        {3, 0x05, 0x80, ProfileClock::Station},
        {6, 0xA5, 0x5A, ProfileClock::Keep},
    };
    // The round trip must hold both ways: parsing the written text gives the same profile, and
    // writing that result gives the same text again.
    for (const DeviceProfile& profile : profiles) {
        const QString text = ProfileText(profile);
        const StationParsed<DeviceProfile> parsed = ParseProfile(text);
        ASSERT_TRUE(parsed.value) << parsed.error.message.toStdString();
        EXPECT_EQ(*parsed.value, profile) << text.toStdString();
        EXPECT_EQ(ProfileText(*parsed.value), text);
    }
}

TEST(ProfileText, ReadsAsWritten) {
    // The text is fixed byte for byte: three comment lines, then the rate in bit/s, each register
    // as eight digits from D7 to D0, and the clock word. Index 6 writes 115200, 0x05 writes
    // 00000101 and 0x80 writes 10000000.
    EXPECT_EQ(ProfileText({6, 0x05, 0x80, ProfileClock::Station}),
              "# Профиль устройства Konfigurator: настройки без адреса и серийного номера.\n"
              "# speed: скорость линии, бит/с; status, control: биты регистров D7..D0;\n"
              "# clock: station (часы ставятся по станции) или keep (часы не трогаются).\n"
              "speed=115200\nstatus=00000101\ncontrol=10000000\nclock=station\n");
}

TEST(ParseProfile, TakesKeysInAnyOrderAmongCommentsBlanksAndCrLf) {
    // Keys may come in any order, with spaces around key, '=' and value, and with CRLF endings.
    // Rate 1200 maps back to index 0, and "10000000" to 0x80.
    const StationParsed<DeviceProfile> parsed = ParseProfile(
        "\r\n# линия 3\r\n  clock = keep \r\ncontrol=00000001\r\n\r\nstatus=10000000\r\nspeed = 1200\r\n");
    ASSERT_TRUE(parsed.value) << parsed.error.message.toStdString();
    EXPECT_EQ(*parsed.value, (DeviceProfile{0, 0x80, 0x01, ProfileClock::Keep}));
}

// The address and serial keys get their own refusal, apart from unknown keys such as parity. A
// line without '=' is a format fault. The rate must be one of the eight listed, even when empty.
// Registers need exactly eight 0/1 digits, so seven digits, a stray 2 and hex all fail.
TEST(ParseProfile, EachBadLineIsNamedWithItsFault) {
    const struct {
        QString text;
        int line;
        QString message;
    } cases[] = {
        {"speed=9600\naddress=17\n", 2, "«address»: адрес и серийный номер в профиль не входят"},
        {"# x\nserial=1234567\n", 2, "«serial»: адрес и серийный номер в профиль не входят"},
        {"speed=9600\n\nparity=none\n", 3,
         "неизвестный ключ «parity» (известны: speed, status, control, clock)"},
        {"speed 9600\n", 1, "ожидается «ключ=значение», а стоит «speed 9600»"},
        {"speed=9601\n", 1,
         "скорость «9601» не из списка устройства: 1200, 2400, 4800, 9600, 19200, 38400, 115200, 230400"},
        {"speed=\n", 1,
         "скорость «» не из списка устройства: 1200, 2400, 4800, 9600, 19200, 38400, 115200, 230400"},
        {"speed=9600\nstatus=0000010\n", 2,
         "«status»: ожидаются 8 цифр 0 или 1 (биты D7..D0), а стоит «0000010»"},
        {"control=000000012\n", 1, "«control»: ожидаются 8 цифр 0 или 1 (биты D7..D0), а стоит «000000012»"},
        {"control=0x80\n", 1, "«control»: ожидаются 8 цифр 0 или 1 (биты D7..D0), а стоит «0x80»"},
        {"clock=12:00\n", 1, "«clock»: ожидается station или keep, а стоит «12:00»"},
        {"speed=9600\n# x\nspeed=1200\n", 3, "ключ «speed» уже задан в строке 1"},
        {"speed=9600\nstatus=00000000\nclock=station\n", 0, "нет ключа «control»"},
        {"", 0, "нет ключа «speed»"},
    };
    for (const auto& c : cases) {
        const StationParsed<DeviceProfile> parsed = ParseProfile(c.text);
        EXPECT_FALSE(parsed.value) << c.text.toStdString();
        EXPECT_EQ(parsed.error.line, c.line) << c.text.toStdString();
        EXPECT_EQ(parsed.error.message.toStdString(), c.message.toStdString());
    }
}

// The answer carries identity values: address 7B, register address 0x7B (123 in decimal), serial
// 9876543 and a type text. Only the speed index, status and control pass into the profile, and its
// clock becomes Station. None of those values, nor the words address or serial=, may appear in the
// written text.
TEST(ProfileFromAnswer, KeepsTheSettingsAndNeverTheIdentity) {
    DecodedAnswer answer;
    answer.address = "7B";
    answer.kind = AnswerKind::RegisterRead;
    answer.registers.address = 0x7B;
    answer.registers.speedIndex = 6;
    answer.registers.status = 0x05;
    answer.registers.control = 0x80;
    answer.device = DeviceIdentity{"Korvanta10C ver. 23", {}, 9876543, true};

    const StationParsed<DeviceProfile> profile = ProfileFromAnswer(answer);
    ASSERT_TRUE(profile.value) << profile.error.message.toStdString();
    EXPECT_EQ(*profile.value, (DeviceProfile{6, 0x05, 0x80, ProfileClock::Station}));
    const QString text = ProfileText(*profile.value);
    for (const char* identity : {"7B", "123", "9876543", "address", "serial="})
        EXPECT_FALSE(text.contains(identity, Qt::CaseInsensitive)) << identity;
}

TEST(ProfileFromAnswer, RefusesAnAnswerThatDoesNotShowTheSettings) {
    // A profile needs a register read that shows the speed and both registers. An identification
    // answer, a read that sets status and control but no speed index, and a read flagged tooShort
    // all fail with the same message.
    DecodedAnswer identification;
    identification.kind = AnswerKind::Identification;
    DecodedAnswer statusOnly;
    statusOnly.kind = AnswerKind::RegisterRead;
    statusOnly.registers.status = 1;
    statusOnly.registers.control = 2;
    DecodedAnswer tooShort;
    tooShort.kind = AnswerKind::RegisterRead;
    tooShort.registers.tooShort = true;
    for (const DecodedAnswer& answer : {identification, statusOnly, tooShort}) {
        const StationParsed<DeviceProfile> profile = ProfileFromAnswer(answer);
        EXPECT_FALSE(profile.value);
        EXPECT_EQ(profile.error.message, "ответ устройства не показывает скорость и оба регистра");
    }
}

TEST(RegisterBitsD7First, HighBitFirst) {
    // Array index 0 is D7: 0x81 sets the first and last entries, and 0x40 only the second.
    EXPECT_EQ(RegisterBitsD7First(0x81),
              (std::array<bool, 8>{true, false, false, false, false, false, false, true}));
    EXPECT_EQ(RegisterBitsD7First(0x40),
              (std::array<bool, 8>{false, true, false, false, false, false, false, false}));
}

class ProfileFileTest : public TempDirTest {};

TEST_F(ProfileFileTest, SavedProfileLoadsBack) {
    // SaveProfile returns an empty string on success, and the saved bytes equal ProfileText
    // encoded as UTF-8.
    const DeviceProfile profile{7, 0x3C, 0xC3, ProfileClock::Keep};
    ASSERT_EQ(SaveProfile(path("k10c.profile"), profile), "");
    const StationParsed<DeviceProfile> loaded = LoadProfile(path("k10c.profile"));
    ASSERT_TRUE(loaded.value) << loaded.error.message.toStdString();
    EXPECT_EQ(*loaded.value, profile);
    EXPECT_EQ(QString::fromUtf8(readRaw("k10c.profile")), ProfileText(profile));
}

TEST_F(ProfileFileTest, ErrorNamesTheFileAndTheLine) {
    writeRaw("bad.profile", ("# профиль\n" + Complete + "serial=5\n").toUtf8());
    const StationParsed<DeviceProfile> loaded = LoadProfile(path("bad.profile"));
    EXPECT_FALSE(loaded.value);
    EXPECT_EQ(loaded.error.line, 6);
    EXPECT_EQ(loaded.error.message, "Файл «" + path("bad.profile") +
                                        "», строка 6: «serial»: адрес и серийный номер в профиль не входят");
}

} // namespace
