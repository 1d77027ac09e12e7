#include "commands/command_file_label_rules.h"

#include "link/frame.h"

#include <algorithm>

namespace {

constexpr int LabelTailLength = 45;

} // namespace

QString CommandFileLabel(const QString& path) {
    QString tail = RightChars(path, LabelTailLength);
    // Windows paths come with backslashes, Qt's and Linux paths with slashes: either starts the cut.
    const qsizetype backslash = tail.indexOf(u'\\');
    const qsizetype slash = tail.indexOf(u'/');
    qsizetype first = -1;
    if (backslash >= 0 && slash >= 0)
        first = std::min(backslash, slash);
    else
        first = std::max(backslash, slash);
    if (first > 0)
        tail = tail.mid(first);
    return QStringLiteral("... ") + tail;
}
