// Where the program keeps its files: beside a portable copy, in the per-user folder when installed.
#include "platform/program_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

void touch(const QString& path, const QByteArray& text = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(ProgramDir, PortableCopyKeepsItsFilesBesideTheExecutable) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("bin");
    EXPECT_EQ(ResolveProgramDir(root.filePath("bin"), root.filePath("data")), root.filePath("bin") + "/");
    EXPECT_EQ(InstalledDataDir(root.filePath("bin")), QString());
    // Nothing is left behind by the check that the folder can be written.
    EXPECT_TRUE(QDir(root.filePath("bin"))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST(ProgramDir, InstalledLayoutUsesThePerUserFolderEvenWhereItCouldWrite) {
    // Root may write into /usr/bin: the installed layout, not the permission, decides.
    QTemporaryDir root;
    QDir(root.path()).mkpath("bin");
    QDir(root.path()).mkpath("share/konfigurator");
    EXPECT_EQ(ResolveProgramDir(root.filePath("bin"), root.filePath("data")), root.filePath("data") + "/");
    EXPECT_EQ(InstalledDataDir(root.filePath("bin")), root.filePath("share/konfigurator") + "/");
}

TEST(ProgramDir, FolderThatCannotBeWrittenUsesThePerUserFolder) {
    QTemporaryDir root;
    // A path below a plain file can be written by nobody, root included.
    touch(root.filePath("file"));
    EXPECT_EQ(ResolveProgramDir(root.filePath("file/bin"), root.filePath("data")),
              root.filePath("data") + "/");
    if (geteuid() != 0) {
        QDir(root.path()).mkpath("ro");
        QFile::setPermissions(root.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(ResolveProgramDir(root.filePath("ro"), root.filePath("data")), root.filePath("data") + "/");
        QFile::setPermissions(root.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(ProgramDir, FirstStartMakesTheFolderAndCopiesTheShippedTableOnce) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("share");
    touch(root.filePath("share/tip_device.txt"), "shipped");
    const QString dir = root.filePath("user/data/Konf") + "/";
    ASSERT_TRUE(PrepareProgramDir(dir, root.filePath("share")));
    QFile copy(dir + "tip_device.txt");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("shipped"));
    copy.close();

    // The user's own table is never overwritten.
    touch(dir + "tip_device.txt", "edited");
    ASSERT_TRUE(PrepareProgramDir(dir, root.filePath("share")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("edited"));

    touch(root.filePath("plain"));
    EXPECT_FALSE(PrepareProgramDir(root.filePath("plain/sub") + "/", QString()));
}
