#pragma once
// Which help page F1 opens: the topic of the panel or dialog that holds the focus. The topics are
// the identifiers of the help's keyword index (konfigurator.qhp), so a page can move or be renamed
// there without touching the window.
#include <QString>
#include <QStringList>

class QWidget;

// names: the object names from the focused control up to its window. A window with a topic of its
// own (a dialog) decides; otherwise the first name with a topic; none gives an empty topic (the
// help's contents).
QString HelpTopicFor(const QStringList& names);

// The same for a focused control (none: the contents).
QString HelpTopicFor(const QWidget* focus);
