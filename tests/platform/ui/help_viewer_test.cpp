// Where the help window finds the compiled help: beside the program first, then in the installed
// data folder.
#include "platform/ui/help_viewer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

TEST(HelpViewer, CompiledHelpIsFoundBesideTheProgramThenUnderShare) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("bin/help");
    QDir(root.path()).mkpath("share/konfigurator/help");
    const QString bin = root.filePath("bin");
    EXPECT_EQ(HelpWindow::FindDocumentation(bin), QString());
    touch(root.filePath("share/konfigurator/help/konfigurator.qch"));
    EXPECT_EQ(HelpWindow::FindDocumentation(bin), root.filePath("share/konfigurator/help/konfigurator.qch"));
    touch(root.filePath("bin/help/konfigurator.qch"));
    EXPECT_EQ(HelpWindow::FindDocumentation(bin), root.filePath("bin/help/konfigurator.qch"));
}
