/*
 * Checks the register backlog: a tab-separated log in which each number is written once as
 * reserved with its claim, and later lines settle it as given or voided. Parse turns the log into
 * one entry per reserved number, keeping the first reservation and the last outcome. It skips
 * lines that are cut short or unreadable, and ignores outcomes for numbers never reserved.
 * Reserved and Settled append lines and return an empty string on success. Drain offers each entry
 * to a callback, rewrites the file with the entries the callback declined, and removes the file
 * once nothing is left.
 */
#include "register/register_backlog.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One table case: the log bytes and the numbers and outcomes Parse must give, each in file order.
struct Parsed {
    const char* name;
    QByteArray text;
    // One per entry, in the order each number was first reserved.
    QList<int> numbers; // in order
    // nullopt means the number was reserved and never settled.
    QList<std::optional<RegisterState>> outcomes;
};

} // namespace

TEST(RegisterBacklog, ReadsEachNumberWithItsLastOutcomeAndSkipsWhatIsCutShort) {
    // The reserved fields are type, number, station, an empty field, address, job and time. In
    // line a, the job is empty.
    const QByteArray a = "reserved\t6102\t41\tbench\t\t17\t\t2026-12-13T10:00:00Z\n";
    const QByteArray b = "reserved\t6102\t42\tbench\t\t18\tjob 2\t2026-12-13T10:01:00Z\n";
    // The cases cover a cut-short reserved line, a cut-short outcome with no newline, a repeated
    // reservation counted once, an outcome ahead of any reservation and unreadable lines. In each
    // case 41 keeps its own outcome.
    const Parsed cases[] = {
        {"reserved only", a, {41}, {std::nullopt}},
        {"given", a + "given\t6102\t41\n", {41}, {RegisterState::Given}},
        {"voided, then two",
         a + b + "voided\t6102\t41\tdevice said no\n",
         {41, 42},
         {RegisterState::Voided, std::nullopt}},
        {"a last line cut short", a + b.left(20), {41}, {std::nullopt}},
        {"an outcome cut short", a + "given\t6102\t4", {41}, {std::nullopt}},
        {"reserved again", a + a, {41}, {std::nullopt}},
        {"an outcome of a number never reserved", "given\t6102\t7\n" + a, {41}, {std::nullopt}},
        {"garbage", "x\ny\t\tz\n" + a + "reserved\t6102\tforty\tb\t\t1\t\t-\n", {41}, {std::nullopt}},
    };
    // SCOPED_TRACE names the failing case in the output.
    for (const Parsed& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries are read back into parallel lists, so each case compares in a single assertion.
        const QList<BacklogEntry> entries = RegisterBacklog::Parse(c.text);
        QList<int> numbers;
        QList<std::optional<RegisterState>> outcomes;
        for (const BacklogEntry& entry : entries) {
            numbers << entry.number;
            outcomes << entry.outcome;
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(outcomes, c.outcomes);
    }
    // The voided line's fourth field becomes the reason, and the claim still comes from the
    // reserved line.
    const BacklogEntry voided = RegisterBacklog::Parse(a + b + "voided\t6102\t41\tdevice said no\n").front();
    EXPECT_EQ(voided.reason, "device said no");
    // Address 17 is taken from line a.
    EXPECT_EQ(voided.claim.address, 17);
    EXPECT_EQ(RegisterBacklog::Parse(b).front().claim.job, "job 2");
}

// What was entered leaves the file, what was not stays as it was, and an empty backlog is gone.
TEST(RegisterBacklog, DrainKeepsWhatWasNotEntered) {
    QTemporaryDir dir;
    RegisterBacklog backlog(dir.filePath("register_backlog.txt"));
    // The station holds a tab, which must not split the line into extra fields.
    const RegisterClaim claim{"bench\twith a tab", "A", 17, "job"};
    // Each call returns an empty string when the line was written.
    ASSERT_EQ(backlog.Reserved("6102", 41, claim), QString());
    ASSERT_EQ(backlog.Reserved("6102", 42, claim), QString());
    // 41 gets an outcome and 42 stays open.
    ASSERT_EQ(backlog.Settled("6102", 41, RegisterState::Voided, "said no"), QString());

    QList<int> offered;
    // The callback returns true for an entry that has been entered. Only 42 is accepted here.
    ASSERT_EQ(backlog.Drain([&](const BacklogEntry& entry) {
        offered << entry.number;
        // Returning false keeps the entry in the file.
        return entry.number == 42;
    }),
              QString());
    // Both entries are offered, in file order.
    EXPECT_EQ(offered, (QList<int>{41, 42}));
    QFile file(backlog.Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<BacklogEntry> left = RegisterBacklog::Parse(file.readAll());
    file.close();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.front().number, 41);
    EXPECT_EQ(left.front().outcome, std::optional<RegisterState>(RegisterState::Voided));
    EXPECT_EQ(left.front().reason, "said no");
    // The tab in the station was written as a space.
    EXPECT_EQ(left.front().claim.station, "bench with a tab");

    // Accepting the last entry leaves nothing, so the file is removed.
    ASSERT_EQ(backlog.Drain([](const BacklogEntry&) { return true; }), QString());
    // An empty backlog leaves no file behind.
    EXPECT_FALSE(QFile::exists(backlog.Path()));
    // Draining again with no file still reports success.
    EXPECT_EQ(backlog.Drain([](const BacklogEntry&) { return true; }), QString());
}

// A station killed in the middle of a line leaves it torn; the next number is still read whole.
TEST(RegisterBacklog, ALineTornByAKillDoesNotSwallowTheNext) {
    // The file is written by hand so that it ends in a half line, as it would if a station were
    // killed mid-write.
    QTemporaryDir dir;
    RegisterBacklog backlog(dir.filePath("register_backlog.txt"));
    QFile torn(backlog.Path());
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
    // The second line ends without a newline after the digit 4.
    torn.write("reserved\t6102\t41\tbench\t\t17\t\t2026-12-13T10:00:00Z\nreserved\t6102\t4");
    torn.close();
    // This append must start on a new line, or 42 would fuse with the torn fragment.
    ASSERT_EQ(backlog.Reserved("6102", 42, RegisterClaim{"bench", "", 18, ""}), QString());
    ASSERT_TRUE(torn.open(QIODevice::ReadOnly));
    QList<int> numbers;
    for (const BacklogEntry& entry : RegisterBacklog::Parse(torn.readAll()))
        numbers << entry.number;
    // The torn fragment is dropped, and 42 is read whole after 41.
    EXPECT_EQ(numbers, (QList<int>{41, 42}));
}
