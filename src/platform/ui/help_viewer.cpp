/*
 * Shows the compiled help in a window of its own. A QHelpEngine registers the .qch in a collection
 * file kept in a temporary folder; its contents and search widgets fill a tab widget, and a text
 * browser beside them shows the pages and reads their resources from the engine. Pages are
 * addressed by qthelp URLs built from the documentation's namespace, and a topic is looked up as a
 * keyword identifier, falling back to the index page. A search asked for before the background
 * index is built sets a pending flag that the indexingFinished handler acts on.
 */
#include "platform/ui/help_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Pages come out of the compiled help; links to the web or mail go to the desktop.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {
        setOpenExternalLinks(true);
    }

    QVariant loadResource(int type, const QUrl& name) override {
        // Pictures and the style sheet are named relative to their page.
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (url.scheme() == "qthelp")
            return engine_->fileData(url);
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngine* engine_;
};

} // namespace

// The executable's own folder is tried before the installed location; the first existing file
// wins, with ".." cleaned out of its path.
QString HelpWindow::FindDocumentation(const QString& executableDir) {
    for (const QString& candidate : {executableDir + "/help/konfigurator.qch",
                                     executableDir + "/../share/konfigurator/help/konfigurator.qch"}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return {};
}

HelpWindow::HelpWindow(const QString& documentation, QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName("HelpViewer");
    setWindowTitle("Справка — Конфигуратор");
    resize(980, 700);

    // setReadOnly(false) lets the engine create and write its collection in store_; ok_ needs the
    // temporary folder, the engine's setup and the registration all to succeed.
    engine_ = new QHelpEngine(store_.filePath("konfigurator.qhc"), this);
    engine_->setReadOnly(false);
    engine_->setUsesFilterEngine(true);
    ok_ = store_.isValid() && engine_->setupData() && engine_->registerDocumentation(documentation);
    // An empty namespace would leave every qthelp address without a host, so it also counts as
    // failure.
    namespace_ = QHelpEngineCore::namespaceName(documentation);
    ok_ = ok_ && !namespace_.isEmpty();

    browser_ = new HelpBrowser(engine_, this);
    browser_->setObjectName("HelpBrowser");

    QHelpSearchEngine* searchEngine = engine_->searchEngine();
    connect(searchEngine, &QHelpSearchEngine::indexingStarted, this, [this] { indexing_ = true; });
    connect(searchEngine, &QHelpSearchEngine::indexingFinished, this, [this] {
        indexing_ = false;
        indexed_ = true;
        // A search requested while indexing ran is carried out now.
        if (searchPending_)
            search();
    });
    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(searchEngine->queryWidget());
    searchLayout->addWidget(searchEngine->resultWidget(), 1);
    connect(searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, this, &HelpWindow::search);
    connect(searchEngine->resultWidget(), &QHelpSearchResultWidget::requestShowLink, browser_,
            [this](const QUrl& url) { browser_->setSource(url); });

    tabs_ = new QTabWidget;
    tabs_->setObjectName("HelpTabs");
    tabs_->addTab(engine_->contentWidget(), "Содержание");
    tabs_->addTab(searchPage, "Поиск");
    connect(engine_->contentWidget(), &QHelpContentWidget::linkActivated, browser_,
            [this](const QUrl& url) { browser_->setSource(url); });
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, this,
            [this] { engine_->contentWidget()->expandToDepth(0); });

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 720});
    setCentralWidget(splitter);

    // Without readable documentation no indexing starts, so SearchReady stays false and a search
    // only stays pending.
    if (ok_)
        searchEngine->reindexDocumentation();
}

QUrl HelpWindow::ContentsUrl() const {
    return QUrl("qthelp://" + namespace_ + "/doc/index.html");
}

QUrl HelpWindow::TopicUrl(const QString& topic) const {
    const QList<QHelpLink> links =
        topic.isEmpty() ? QList<QHelpLink>() : engine_->documentsForIdentifier(topic);
    // When an identifier maps to several documents, the first one is opened.
    return links.isEmpty() ? ContentsUrl() : links.first().url;
}

void HelpWindow::ShowContents() {
    ShowTopic({});
}

void HelpWindow::ShowTopic(const QString& topic, bool overModalDialog) {
    const Qt::WindowModality modality = overModalDialog ? Qt::ApplicationModal : Qt::NonModal;
    // A window's modality changes only while it is hidden.
    if (windowModality() != modality) {
        hide();
        setWindowModality(modality);
    }
    tabs_->setCurrentIndex(0);
    browser_->setSource(TopicUrl(topic));
    show();
    raise();
    activateWindow();
}

void HelpWindow::search() {
    // The flag is cleared whenever the search can run, so a request made during indexing runs
    // exactly once, when indexing finishes.
    searchPending_ = !SearchReady();
    if (searchPending_)
        return;
    QHelpSearchEngine* searchEngine = engine_->searchEngine();
    searchEngine->search(searchEngine->queryWidget()->searchInput());
}
