// The words a technician types into the help's search, in the forms he uses, find their page, both
// in the full-text search of the help window and in the keyword index of the compiled help.
#include "platform/ui/help_viewer.h"

#include <QHelpEngine>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QSignalSpy>
#include <QTest>

class HelpKeywordsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HelpWindow> help;

    // Reduces each URL to its last path segment, so hits compare by page name like "port.html"
    // whatever namespace or folder the help engine puts before it.
    static QStringList pagesOf(const QList<QUrl>& urls) {
        QStringList pages;
        for (const QUrl& url : urls)
            pages << url.fileName();
        return pages;
    }

private slots:
    // One help window serves every row. It is built once from the documentation found beside the
    // test executable.
    void initTestCase() {
        help = std::make_unique<HelpWindow>(
            HelpWindow::FindDocumentation(QCoreApplication::applicationDirPath()));
        QVERIFY(help->Ok());
        // The full-text index is built in the background. A search run before SearchReady() could
        // find nothing, so this waits up to 30 s first.
        QTRY_VERIFY_WITH_TIMEOUT(help->SearchReady(), 30000);
    }

    void cleanupTestCase() { help.reset(); }

    void aWordFindsItsPage_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("page");
        // Several inflected forms of one word, such as "прошивка" and "прошивку", and two-word
        // phrases each get their own row. The word itself names the row.
        const QList<std::pair<const char*, const char*>> cases{
            {"прошивка", "firmware.html"},
            {"прошивку", "firmware.html"},
            {"загрузка", "firmware.html"},
            {"порт", "port.html"},
            {"скорость", "port.html"},
            {"адрес", "poll.html"},
            {"опрос", "poll.html"},
            {"регистр", "writes.html"},
            {"часы", "writes.html"},
            {"дата", "writes.html"},
            {"серийный номер", "serial.html"},
            {"команда", "commands.html"},
            {"журнал", "tools.html"},
            {"эхо", "tools.html"},
            {"поиск устройств", "tools.html"},
            {"станция", "station.html"},
            {"слот", "station.html"},
            {"производство", "station.html"},
        };
        for (const auto& [word, page] : cases)
            QTest::newRow(word) << QString(word) << QString(page);
    }

    void aWordFindsItsPage() {
        QFETCH(QString, word);
        QFETCH(QString, page);

        QHelpSearchEngine* search = help->Engine()->searchEngine();
        // The spy is attached before search() starts, so a search that finishes at once still
        // leaves its signal to wait on.
        QSignalSpy finished(search, &QHelpSearchEngine::searchingFinished);
        search->search(word);
        QVERIFY(finished.wait(10000));
        QList<QUrl> hits;
        // Asks for results 0 to searchResultCount(), which is every hit rather than only the first
        // page of them.
        for (const QHelpSearchResult& hit : search->searchResults(0, search->searchResultCount()))
            hits << hit.url();
        // On failure the message lists the pages that were found, so a wrong or missing page shows
        // in the test output.
        QVERIFY2(pagesOf(hits).contains(page), qPrintable(pagesOf(hits).join(", ")));

        QList<QUrl> indexed;
        // The keyword index of the compiled help is checked apart from the full-text search. A
        // word that only the full-text search finds still fails here.
        for (const QHelpLink& link : help->Engine()->documentsForKeyword(word))
            indexed << link.url;
        QVERIFY2(pagesOf(indexed).contains(page), qPrintable(pagesOf(indexed).join(", ")));
    }
};

QTEST_MAIN(HelpKeywordsTest)
#include "help_keywords_test.moc"
