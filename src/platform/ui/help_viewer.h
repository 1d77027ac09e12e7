#pragma once
// The program's own help window, for desktops without a viewer for "helpme.chm": a table of
// contents, full-text search and the pages, read from the compiled help (konfigurator.qch).
#include <QMainWindow>
#include <QTemporaryDir>
#include <QUrl>

class QHelpEngine;
class QTabWidget;
class QTextBrowser;

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    // The compiled help beside the executable (build tree, portable copy) or under
    // ../share/konfigurator/help (installed); empty when there is none.
    static QString FindDocumentation(const QString& executableDir);

    // Opens documentation; Ok() tells whether it could be read.
    explicit HelpWindow(const QString& documentation, QWidget* parent = nullptr);

    bool Ok() const { return ok_; }
    QHelpEngine* Engine() const { return engine_; }
    QTextBrowser* Browser() const { return browser_; }
    QTabWidget* Tabs() const { return tabs_; }

    // Shows the table of contents page and brings the window up.
    void ShowContents();
    // Shows the page of a topic (an identifier of the help's keyword index), the contents for a
    // topic the help does not know. Over a modal dialog the window is modal itself, else the dialog
    // would keep it from being read; it is read and closed before the dialog goes on.
    void ShowTopic(const QString& topic, bool overModalDialog = false);
    // The address of a topic's page; the contents for an unknown topic.
    QUrl TopicUrl(const QString& topic) const;
    // The address of the table of contents page.
    QUrl ContentsUrl() const;
    // The search index is built in the background after the window is made; a search asked for
    // before that runs once it is ready.
    bool SearchReady() const { return indexed_ && !indexing_; }

private:
    void search();

    // The engine keeps its collection and search index in a writable place of its own: the
    // documentation itself may lie in a read-only folder.
    QTemporaryDir store_;
    QHelpEngine* engine_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QString namespace_;
    bool ok_ = false;
    bool indexing_ = false;
    bool indexed_ = false;
    bool searchPending_ = false;
};
