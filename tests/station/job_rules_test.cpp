/*
 * Tests for reading job files. ParseJob turns job text into an ordered list of JobStage values:
 * kind, source line, a file resolved against a given folder, a wait in milliseconds and an
 * optional serial number. When the text is bad it returns no value and instead an error holding a
 * line number and a message. JobStageName maps each kind back to its word. LoadJob reads the text
 * from disk, resolves relative files against the job file's own folder, and puts the file name and
 * line in front of its errors.
 */
#include "station/job_rules.h"

#include "temp_dir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(ParseJob, EveryStageWithWhatItTakes) {
    const StationParsed<StationJob> job = ParseJob("# Плата K10C\n"
                                                   "flash firmware/k10c 2.3.hex\n"
                                                   "wait-app 3000\n"
                                                   "\n"
                                                   "apply-profile ../profiles/./line3.profile\r\n"
                                                   "set-clock now\n"
                                                   "serial next\n"
                                                   "  serial\t1234567  \n"
                                                   "flash /srv/fw/k10c.hex\n"
                                                   "wait-app 0\n"
                                                   "verify\n",
                                                   "/srv/jobs/k10c");
    ASSERT_TRUE(job.value) << job.error.message.toStdString();
    // Fields in order: kind, line, resolved file, wait in ms, serial. "serial next" leaves the
    // number empty, while "serial 1234567" after a tab fills it. "wait-app 0" is accepted as a
    // zero wait.
    const std::vector<JobStage> expected = {
        {JobStageKind::Flash, 2, "/srv/jobs/k10c/firmware/k10c 2.3.hex", 0, std::nullopt},
        {JobStageKind::WaitApplication, 3, "", 3000, std::nullopt},
        {JobStageKind::ApplyProfile, 5, "/srv/jobs/profiles/line3.profile", 0, std::nullopt},
        {JobStageKind::SetClock, 6, "", 0, std::nullopt},
        {JobStageKind::Serial, 7, "", 0, std::nullopt},
        {JobStageKind::Serial, 8, "", 0, 1234567},
        {JobStageKind::Flash, 9, "/srv/fw/k10c.hex", 0, std::nullopt},
        {JobStageKind::WaitApplication, 10, "", 0, std::nullopt},
        {JobStageKind::Verify, 11, "", 0, std::nullopt},
    };
    EXPECT_EQ(job.value->stages, expected);
}

// Each kind maps to the very word the parser accepts for it, so names and parsing cannot drift
// apart unnoticed.
TEST(JobStageName, NamesMatchTheFileWords) {
    EXPECT_EQ(JobStageName(JobStageKind::Flash), "flash");
    EXPECT_EQ(JobStageName(JobStageKind::WaitApplication), "wait-app");
    EXPECT_EQ(JobStageName(JobStageKind::ApplyProfile), "apply-profile");
    EXPECT_EQ(JobStageName(JobStageKind::SetClock), "set-clock");
    EXPECT_EQ(JobStageName(JobStageKind::Serial), "serial");
    EXPECT_EQ(JobStageName(JobStageKind::Verify), "verify");
}

TEST(ParseJob, EachBadLineIsNamedWithItsFault) {
    const struct {
        QString text;
        int line;
        QString message;
    } cases[] = {
        {"verify\nerase\n", 2,
         "неизвестный этап «erase» (известны: flash, wait-app, apply-profile, set-clock, serial, verify)"},
        {"Flash a.hex\n", 1,
         "неизвестный этап «Flash» (известны: flash, wait-app, apply-profile, set-clock, serial, verify)"},
        {"# x\nflash\n", 2, "этапу «flash» нужен файл"},
        {"apply-profile   \n", 1, "этапу «apply-profile» нужен файл"},
        {"wait-app\n", 1, "этапу «wait-app» нужно время в мс, 0..600000, а стоит «»"},
        {"wait-app 3s\n", 1, "этапу «wait-app» нужно время в мс, 0..600000, а стоит «3s»"},
        {"wait-app -1\n", 1, "этапу «wait-app» нужно время в мс, 0..600000, а стоит «-1»"},
        {"wait-app 600001\n", 1, "этапу «wait-app» нужно время в мс, 0..600000, а стоит «600001»"},
        {"set-clock 12:00\n", 1, "этап «set-clock» знает только now, а стоит «12:00»"},
        {"set-clock\n", 1, "этап «set-clock» знает только now, а стоит «»"},
        {"serial\n", 1, "этапу «serial» нужно next или номер 0..16777215, а стоит «»"},
        {"serial 16777216\n", 1, "этапу «serial» нужно next или номер 0..16777215, а стоит «16777216»"},
        {"serial --next\n", 1, "этапу «serial» нужно next или номер 0..16777215, а стоит «--next»"},
        {"verify now\n", 1, "этап «verify» ничего не берёт, а стоит «now»"},
        {"# только примечания\n\n", 0, "в задании нет ни одного этапа"},
    };
    // Every case is parsed against the same folder. The case text goes with each failed check so
    // that cases can be told apart.
    for (const auto& c : cases) {
        const StationParsed<StationJob> job = ParseJob(c.text, "/srv/jobs");
        EXPECT_FALSE(job.value) << c.text.toStdString();
        EXPECT_EQ(job.error.line, c.line) << c.text.toStdString();
        EXPECT_EQ(job.error.message.toStdString(), c.message.toStdString());
    }
}

// The temporary-folder fixture supplies the dir_, path(), writeRaw() and readRaw() used below.
class JobFileTest : public TempDirTest {};

TEST_F(JobFileTest, RelativeFilesAreTakenFromTheJobsFolder) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("line3"));
    writeRaw("line3/job.txt", "flash k10c.hex\napply-profile ../common.profile\n");
    // Run from elsewhere: the job's folder counts, not the working directory.
    const QString before = QDir::currentPath();
    // The working directory is moved to the root so that resolving against it would give other
    // paths. It is restored before any ASSERT, so an early return from a failed assertion cannot
    // leave it changed.
    QDir::setCurrent("/");
    const StationParsed<StationJob> job = LoadJob(path("line3/job.txt"));
    QDir::setCurrent(before);
    ASSERT_TRUE(job.value) << job.error.message.toStdString();
    ASSERT_EQ(job.value->stages.size(), 2u);
    // k10c.hex resolves inside line3, and ../common.profile climbs to the temporary folder itself.
    EXPECT_EQ(job.value->stages[0].file, path("line3/k10c.hex"));
    EXPECT_EQ(job.value->stages[1].file, path("common.profile"));
}

TEST_F(JobFileTest, ErrorNamesTheFileAndTheLine) {
    writeRaw("job.txt", "flash a.hex\nverify\nreboot\n");
    const StationParsed<StationJob> job = LoadJob(path("job.txt"));
    EXPECT_FALSE(job.value);
    // The line appears both in the error's line field and in the message prefix. A missing file
    // gets the form without a line.
    EXPECT_EQ(job.error.line, 3);
    EXPECT_TRUE(
        job.error.message.startsWith("Файл «" + path("job.txt") + "», строка 3: неизвестный этап «reboot»"))
        << job.error.message.toStdString();
    EXPECT_EQ(LoadJob(path("none.txt")).error.message, "Файл «" + path("none.txt") + "»: файл не найден");
}

} // namespace
