/*
 * Tests the code-page 1251 text helpers on real files in a temporary folder. Writing a list of
 * lines produces code-page bytes with CR LF after every line. Reading splits on LF, CR LF or a
 * lone CR and returns the decoded lines. Appending adds one line, first ending an unterminated
 * last line. Failures raise an input/output error whose text gives the cause and the native path.
 * The last test checks the byte codec over all 256 byte values against Qt's windows-1251 decoder,
 * and shows that characters outside the code page encode as '?'.
 */
#include "temp_dir.h"
#include "platform/cp1251_text.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Cp1251TextTest : public TempDirTest {};

TEST_F(Cp1251TextTest, WritesCyrillicInTheCodePageWithCrLfAndReadsItBack) {
    // The empty string in the middle checks that an empty line still gets its own CR LF, so four
    // lines give exactly four line ends.
    const QStringList lines{QStringLiteral("Привет, мир"), QStringLiteral("ёЁ №1"), QString(),
                            QStringLiteral(";Список серийных номеров")};
    WriteCp1251Lines(path("a.txt"), lines);

    const QByteArray raw = readRaw("a.txt");
    // Only a prefix is compared. The literal is split before "1" because a hex escape in C++ would
    // otherwise take the digit as part of its value.
    EXPECT_TRUE(raw.startsWith(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n\xB8\xA8 \xB9"
                                          "1\r\n\r\n;")));
    EXPECT_TRUE(raw.endsWith("\r\n"));
    EXPECT_EQ(raw.count("\r\n"), 4);
    EXPECT_EQ(ReadCp1251Lines(path("a.txt")), lines);
}

TEST_F(Cp1251TextTest, ReadsEveryLineEndAndALastLineWithoutOne) {
    // Worked cases: "a\r\n\r\n" gives {"a", ""} because a final line end adds no empty line but
    // the empty line between two ends is kept. "\r\n" alone gives one empty line. In "a\rb\r\n"
    // the lone CR also ends a line.
    const struct {
        QByteArray raw;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\rb\r\n", {"a", "b"}},
        {"\xE4\xE0\nx", {QStringLiteral("да"), "x"}},
    };
    for (const auto& c : cases) {
        writeRaw("r.txt", c.raw);
        // The raw bytes are printed on failure so the broken input can be identified.
        EXPECT_EQ(ReadCp1251Lines(path("r.txt")), c.lines) << c.raw.toStdString();
    }
}

TEST_F(Cp1251TextTest, WriteReplacesTheWholeFile) {
    WriteCp1251Lines(path("w.txt"), {"one", "two", "three"});
    // The second, shorter write must leave nothing of the first, so the file is truncated rather
    // than overwritten in place.
    WriteCp1251Lines(path("w.txt"), {"x"});
    EXPECT_EQ(readRaw("w.txt"), QByteArray("x\r\n"));
}

TEST_F(Cp1251TextTest, AppendStartsANewLineEvenAfterALastLineWithoutEnd) {
    // Appending to a file that does not exist creates it with the one line.
    AppendCp1251Line(path("new.txt"), QStringLiteral("первая"));
    EXPECT_EQ(ReadCp1251Lines(path("new.txt")), QStringList{QStringLiteral("первая")});

    // ";head" has no line end, so the append must add CR LF before its own line; in closed.txt no
    // extra empty line may appear.
    writeRaw("open.txt", ";head");
    AppendCp1251Line(path("open.txt"), "01 234 567\t25.12.2024");
    EXPECT_EQ(readRaw("open.txt"), QByteArray(";head\r\n01 234 567\t25.12.2024\r\n"));

    writeRaw("closed.txt", ";head\r\n");
    AppendCp1251Line(path("closed.txt"), "x");
    EXPECT_EQ(readRaw("closed.txt"), QByteArray(";head\r\nx\r\n"));
}

TEST_F(Cp1251TextTest, FailuresRaiseAnInputOutputErrorNamingCauseAndFile) {
    const QString missing = path("missing.txt");
    // Messages use native separators, so on Windows the expected path has backslashes.
    EXPECT_EQ(errorOf([&] { ReadCp1251Lines(missing); }),
              "File not found: " + QDir::toNativeSeparators(missing));

    const QString noFolder = path("no/such/folder/x.txt");
    EXPECT_EQ(errorOf([&] { WriteCp1251Lines(noFolder, {"x"}); }),
              "Path not found: " + QDir::toNativeSeparators(noFolder));
    EXPECT_EQ(errorOf([&] { AppendCp1251Line(noFolder, "x"); }),
              "Path not found: " + QDir::toNativeSeparators(noFolder));

    // A folder where a file is expected: reading it gives "Access denied", writing fails with some
    // error text, and the folder must survive the failed write.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    EXPECT_EQ(errorOf([&] { ReadCp1251Lines(path("sub")); }),
              "Access denied: " + QDir::toNativeSeparators(path("sub")));
    EXPECT_FALSE(errorOf([&] { WriteCp1251Lines(path("sub"), {"x"}); }).isEmpty());
    EXPECT_TRUE(QFileInfo(path("sub")).isDir());
}

} // namespace

TEST(Cp1251Codec, AgreesWithTheSystemCodecAndKeepsEveryByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString ours = DecodeCp1251(all);
    // One character per byte, so index b in the decoded string matches byte b, and re-encoding
    // must return all 256 bytes unchanged.
    ASSERT_EQ(ours.size(), 256);
    EXPECT_EQ(EncodeCp1251(ours), all) << "a byte did not survive a read and a write";

    QStringDecoder reference("windows-1251");
    ASSERT_TRUE(reference.isValid());
    const QString expected = reference.decode(all);
    ASSERT_EQ(expected.size(), 256);
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) // unassigned: the system codec gives a replacement character
            continue;
        EXPECT_EQ(ours.at(b), expected.at(b)) << "byte " << b;
    }

    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("Ёё№€—«»"), "\xA8\xB8\xB9\x88\x97\xAB\xBB"},
        {QStringLiteral("a\u00E9b"), "a?b"},          // not in the code page
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), "x?y"}, // one character, two halves
    };
    // In the last case, the character outside the Basic Multilingual Plane is a surrogate pair in
    // QString, yet it encodes as a single '?'.
    for (const auto& c : cases)
        EXPECT_EQ(EncodeCp1251(c.text), c.bytes) << c.text.toStdString();
}
