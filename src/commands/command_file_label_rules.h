#pragma once
// The label above the command list shows the tail of the command file's path.
#include <QString>

// "... " followed by the path's last 45 characters, cut so that they start at their first
// separator ("\" or "/"); the whole tail when it holds none.
QString CommandFileLabel(const QString& path);
