/*
 * Tests the conversion of toolkit filter strings into Qt name filters. A filter string alternates
 * description and pattern with '|', and ';' between patterns becomes a space. The tests also check
 * that a default extension is added to a path.
 */
#include "platform/file_filter.h"

#include <gtest/gtest.h>

TEST(FileFilterTest, ToolkitFilterBecomesQtNameFilters) {
    const struct {
        QString toolkit;
        QStringList qt;
    } cases[] = {
        {"*.tcf|*.tcf", {"*.tcf (*.tcf)"}},
        {"*.txt|*.txt", {"*.txt (*.txt)"}},
        {"Text|*.txt;*.log|All|*.*", {"Text (*.txt *.log)", "All (*.*)"}},
        {"*.hex", {"*.hex (*.hex)"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtNameFilters(c.toolkit), c.qt) << c.toolkit.toStdString();
}

// Only the last path part counts as having an extension, so "/w.d/cmd" still gets ".tcf". An empty
// extension or an empty path leaves the path unchanged.
TEST(FileFilterTest, DefaultExtensionOnlyForANameWithoutOne) {
    const struct {
        QString path, ext, result;
    } cases[] = {
        {"/w/cmd", "tcf", "/w/cmd.tcf"},
        {"/w/cmd.tcf", "tcf", "/w/cmd.tcf"},
        {"/w/cmd.txt", "tcf", "/w/cmd.txt"},
        {"/w.d/cmd", "tcf", "/w.d/cmd.tcf"},
        {"/w/cmd", "", "/w/cmd"},
        {"", "tcf", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithDefaultExt(c.path, c.ext), c.result) << c.path.toStdString();
}
