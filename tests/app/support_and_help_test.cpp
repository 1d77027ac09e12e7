// The support window, the help command (a "helpme.chm" or our own help window) and the pictures.
#include "find_control.h"
#include "main_rig.h"

#include "app/tformsupport.h"
#include "commands/ui/request_fields.h"
#include "platform/ui/edit_field.h"
#include "platform/ui/help_viewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

// Stands in for the desktop: records what it was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Urls are appended in call order, so a test can compare the whole list, order included,
    // against what it clicked.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by name for each scheme registered in initTestCase, so it
    // must stay a slot that takes a const QUrl&.
    void open(const QUrl& url) { opened << url; }
};

// Each test builds its own MainRig, but the URL recorder and the process's current folder are
// shared by all tests. For that reason init empties the recorder and cleanup restores the folder
// noted in initTestCase.
class SupportAndHelpTest : public QObject {
    Q_OBJECT

    UrlRecorder desktop;
    // Several tests move the current folder because the help lookup searches it first; cleanup
    // puts it back so the next test's lookup starts from the same place.
    QString startDir;

    // Runs check on the support window while it is shown modally from the menu, then presses "Ok".
    void withSupportWindow(TMain& main, const std::function<void(TFormsupport&)>& check) {
        // Proves the timer callback ran at all: a failed QVERIFY inside the lambda returns only
        // from the lambda, so the check after trigger is what fails the test.
        bool seen = false;
        // A zero-delay timer fires only once an event loop runs. The modal loop started inside
        // trigger provides it, so check runs while the window is up, and trigger returns only
        // after the click ends that loop.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TFormsupport*>(QApplication::activeModalWidget());
            QVERIFY(form);
            seen = true;
            check(*form);
            // Without this click the modal loop would never end, and trigger would not return.
            QTest::mouseClick(form->btn1, Qt::LeftButton);
        });
        Find<QAction>(main, "N6")->trigger();
        QVERIFY(seen);
    }

    // Returns null until a help window has been created; tests use that to show that a .chm file
    // or the missing-help message opened none.
    HelpWindow* helpViewer(TMain& main) { return main.findChild<HelpWindow*>("HelpViewer"); }

private slots:
    void initTestCase() {
        // Routing these four schemes to the recorder keeps web links, mail links and local help
        // files from reaching the real desktop.
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(scheme, &desktop, "open");
        startDir = QDir::currentPath();
    }

    // Unregistering drops the recorder pointer that QDesktopServices holds before the member it
    // points to is destroyed.
    void cleanupTestCase() {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void init() { desktop.opened.clear(); }
    void cleanup() { QDir::setCurrent(startDir); }

    // The support window is centred on the screen, not on the main window, so two main-window
    // positions must give the same place. For example, a 1024x768 screen and a 309x275 frame give
    // (512-154, 384-137) = (358, 247).
    void supportWindowShowsItsTextsAndIsCentredWhereverTheMainWindowStands() {
        MainRig rig;
        const QRect screen = rig.main->screen()->geometry();
        for (QPoint at : {QPoint(0, 10), QPoint(500, 300)}) {
            rig.main->move(at);
            withSupportWindow(*rig.main, [&](TFormsupport& form) {
                QCOMPARE(form.windowTitle(), QString("Поддержка"));
                QCOMPARE(form.size(), QSize(307, 249));
                const QSize outer = form.frameGeometry().size();
                // frameGeometry includes the window frame, so the outer window is what is centred;
                // integer division rounds each half down.
                QCOMPARE(form.frameGeometry().topLeft(), QPoint(screen.width() / 2 - outer.width() / 2,
                                                                screen.height() / 2 - outer.height() / 2));
                QCOMPARE(form.Label2->text(), QString("Конфигуратор"));
                QCOMPARE(form.Label2->font().pixelSize(), 15);
                QVERIFY(form.Label2->font().bold());
                QCOMPARE(form.Label1->text(), QString("Версия:  1.0.2 ( build 012 )"));
                QCOMPARE(form.Label4->text(), QString("телефон техподержки:  8-800-000-00-00  (бесплатно)"));
                QCOMPARE(form.Label6->pos(), QPoint(13, 189));
                QCOMPARE(form.lbl2->pos(), QPoint(59, 208));
                QCOMPARE(form.btn1->geometry(), QRect(215, 195, 79, 25));
                QCOMPARE(form.btn1->text(), QString("Ok"));
                QCOMPARE(form.img1->geometry(), QRect(0, 1, 305, 61));
                QVERIFY(!form.img1->pixmap().isNull());
                // Both address labels must look and act as links: bold, underlined 11 px text, a
                // pointing-hand cursor and the palette's link colour.
                for (QLabel* link : {form.lbl1, form.lbl2}) {
                    QVERIFY(link->font().bold() && link->font().underline());
                    QCOMPARE(link->font().pixelSize(), 11);
                    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
                    QCOMPARE(link->foregroundRole(), QPalette::Link);
                    // The address stays readable beside "Ok".
                    QVERIFY(!link->geometry().intersects(form.btn1->geometry()));
                }
                // The web label shows only the host, and its tooltip holds the full URL that a
                // click opens in the next test.
                QCOMPARE(form.lbl1->text(), QString("www.korvanta.example"));
                QCOMPARE(form.lbl1->toolTip(), QString("https://www.korvanta.example/support/"));
                // This text ends with a space, and the tooltip repeats it exactly; the mailto URL
                // expected in the next test has no such space.
                QCOMPARE(form.lbl2->text(), QString("help@korvanta.example "));
                QCOMPARE(form.lbl2->toolTip(), form.lbl2->text());
            });
        }
    }

    void linksOpenTheirTargetsOnTheDesktop() {
        MainRig rig;
        withSupportWindow(*rig.main, [&](TFormsupport& form) {
            // Each label opens its target once, in click order, and neither click closes the
            // support window.
            QTest::mouseClick(form.lbl1, Qt::LeftButton);
            QTest::mouseClick(form.lbl2, Qt::LeftButton);
            QVERIFY(form.isVisible());
        });
        QCOMPARE(desktop.opened, (QList<QUrl>{QUrl("https://www.korvanta.example/support/"),
                                              QUrl("mailto:help@korvanta.example")}));
    }

    void helpMenuAndF1ShowOurHelpAtItsContents() {
        // An empty current folder holds no helpme.chm, so the menu action shows the program's own
        // help window instead of handing a file to the desktop.
        QTemporaryDir elsewhere;
        QDir::setCurrent(elsewhere.path());
        MainRig rig;
        Find<QAction>(*rig.main, "N3")->trigger();
        HelpWindow* viewer = helpViewer(*rig.main);
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        // Opening help from the menu always lands on the first tab and on the contents page.
        QCOMPARE(viewer->Tabs()->currentIndex(), 0);
        QCOMPARE(viewer->Browser()->source(), viewer->ContentsUrl());
        QCOMPARE(viewer->Browser()->documentTitle(), QString("Справка Конфигуратора"));
        QVERIFY(viewer->Browser()->toPlainText().contains("Обновление прошивки"));
        // The table of contents lists every page under the title page.
        QHelpContentModel* contents = viewer->Engine()->contentModel();
        // The help engine fills its content model asynchronously, so QTRY_COMPARE polls until the
        // single title row appears; the next line expects 14 pages under that row.
        QTRY_COMPARE(contents->rowCount(), 1);
        QCOMPARE(contents->rowCount(contents->index(0, 0)), 14);

        // A page with a picture of the window shows it.
        viewer->Browser()->setSource(QUrl(viewer->ContentsUrl().toString().replace("index", "start")));
        // Pages are reached by replacing "index" in the contents URL, for example .../index.html
        // becomes .../start.html. The image resolves against the page just set, and a valid
        // QVariant means the browser loaded the picture.
        const QVariant picture = viewer->Browser()->document()->resource(QTextDocument::ImageResource,
                                                                         QUrl("images/main-window.png"));
        QVERIFY(picture.isValid());

        // Another page, then F1 from a field: the same window, at that field's page; the menu
        // item goes back to the contents.
        viewer->Browser()->setSource(QUrl(viewer->ContentsUrl().toString().replace("index", "port")));
        // Hiding the window rather than closing it lets the F1 check below show that the same
        // object is shown again (compared by pointer).
        viewer->hide();
        // The offscreen platform does not hand the activation back by itself when a window hides.
        QApplication::setActiveWindow(rig.main.get());
        // Focus goes only to a widget in the active window, hence the setActiveWindow call just
        // above.
        Find<EditField>(*rig.main, "EditData")->setFocus();
        QTest::keyClick(Find<EditField>(*rig.main, "EditData"), Qt::Key_F1);
        QCOMPARE(helpViewer(*rig.main), viewer);
        QVERIFY(viewer->isVisible());
        // F1 replaces the port.html page shown before with the focused field's own page.
        QCOMPARE(viewer->Browser()->source().fileName(), QString("manual.html"));
        Find<QAction>(*rig.main, "N3")->trigger();
        // The menu action goes back to the contents page even when the window already shows
        // another page.
        QCOMPARE(viewer->Browser()->source(), viewer->ContentsUrl());
        QVERIFY(desktop.opened.isEmpty());
        // No URL reached the desktop and no message or dialog appeared on the way.
        QVERIFY(rig.dialogs.calls().empty());
    }

    // Each row pairs a control's object name with its page, plus an anchor where the page has one.
    // Two answer fields share writes.html.
    void f1ShowsThePageOfWhatHasTheFocus_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");
        QTest::newRow("poll's address") << "EditAdres"
                                        << "poll.html";
        QTest::newRow("answer's address") << "EditAnswerAdr"
                                          << "writes.html";
        QTest::newRow("answer's time") << "EditTime"
                                       << "writes.html";
        QTest::newRow("serial number") << "EditSN"
                                       << "serial.html";
        QTest::newRow("request's data") << "EditData"
                                        << "manual.html";
        QTest::newRow("command list") << "ListCommand"
                                      << "commands.html";
        QTest::newRow("exchange log") << "ListBox1"
                                      << "tools.html#log";
        QTest::newRow("firmware panel") << "BitBtnFWCancel"
                                        << "firmware.html";
    }

    void f1ShowsThePageOfWhatHasTheFocus() {
        QFETCH(QString, control);
        QFETCH(QString, page);
        MainRig rig;
        // The firmware panel shows itself for an upload only.
        Find<QWidget>(*rig.main, "FirmwarePanel")->show();
        // The button, too, must be visible to take focus; otherwise F1 would go to whatever else
        // holds it.
        Find<QWidget>(*rig.main, "BitBtnFWCancel")->show();
        auto* widget = Find<QWidget>(*rig.main, control);
        // Some controls start disabled, and a disabled widget cannot take focus.
        widget->setEnabled(true);
        widget->setFocus();
        // Guards the test: if focus had landed elsewhere, F1 would show that widget's page and the
        // page check would mislead.
        QCOMPARE(QApplication::focusWidget(), widget);
        QTest::keyClick(widget, Qt::Key_F1);
        HelpWindow* viewer = helpViewer(*rig.main);
        QVERIFY(viewer && viewer->isVisible());
        const QUrl shown = viewer->Browser()->source();
        // The page is compared as its file name plus "#fragment" when there is one. So
        // tools.html#log must match in full, while a URL with no fragment gives just poll.html.
        QCOMPARE(shown.fileName() + (shown.hasFragment() ? "#" + shown.fragment() : QString()), page);
        // Opened from the main window, help is an ordinary window that does not block it.
        QCOMPARE(viewer->windowModality(), Qt::NonModal);
    }

    void f1InADialogShowsItsPageOverIt_data() {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");
        QTest::newRow("port settings") << "MMO_Port"
                                       << "ListPort"
                                       << "port.html";
        QTest::newRow("bus scan") << "MMO_Scan"
                                  << "EditAdrFrom"
                                  << "tools.html#scan";
    }

    // Each row opens a dialog from the menu, presses F1 in one of its controls, and expects the
    // help for that dialog shown modally above it.
    void f1InADialogShowsItsPageOverIt() {
        QFETCH(QString, menuItem);
        QFETCH(QString, control);
        QFETCH(QString, page);
        MainRig rig;
        QString shown;
        // Everything happens inside this callback while the menu action is still running. The page
        // is carried out in shown; shown stays empty if the callback never ran, and the comparison
        // after trigger then fails.
        rig.dialogs.OnDialog = [&](QDialog& dialog) {
            // As the window runs it: modal.
            dialog.setModal(true);
            dialog.show();
            // The dialog must be the active window so that setFocus takes effect and F1 reaches
            // the control.
            QApplication::setActiveWindow(&dialog);
            auto* widget = Find<QWidget>(dialog, control);
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key_F1);
            HelpWindow* viewer = helpViewer(*rig.main);
            QVERIFY(viewer && viewer->isVisible());
            // Over a modal dialog only a modal window can be read.
            QCOMPARE(viewer->windowModality(), Qt::ApplicationModal);
            const QUrl url = viewer->Browser()->source();
            shown = url.fileName() + (url.hasFragment() ? "#" + url.fragment() : QString());
            // Both windows are closed before returning, so the menu action can finish and the part
            // after it starts with neither open.
            viewer->close();
            dialog.close();
        };
        Find<QAction>(*rig.main, menuItem)->trigger();
        QCOMPARE(shown, page);

        // Back in the window, the help is an ordinary window again.
        QApplication::setActiveWindow(rig.main.get());
        Find<QAction>(*rig.main, "N3")->trigger();
        QCOMPARE(helpViewer(*rig.main)->windowModality(), Qt::NonModal);
        QVERIFY(helpViewer(*rig.main)->isVisible());
    }

    void helpSearchFindsWordsOfThePages() {
        MainRig rig;
        Find<QAction>(*rig.main, "N3")->trigger();
        HelpWindow* viewer = helpViewer(*rig.main);
        QHelpSearchEngine* search = viewer->Engine()->searchEngine();
        // The search index is built in the background, so the search starts only after SearchReady
        // reports true, waiting up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->SearchReady(), 20000);
        // The spy is attached before search() is called, so a finish signal emitted during the
        // call is still caught.
        QSignalSpy found(search, &QHelpSearchEngine::searchingFinished);
        search->search("dialout");
        QVERIFY(found.wait(10000));
        QVERIFY(search->searchResultCount() >= 2);
        bool portPage = false;
        // searchResults(start, end) over the whole count covers every hit; port.html must be among
        // them.
        for (const QHelpSearchResult& hit : search->searchResults(0, search->searchResultCount()))
            portPage = portPage || hit.url().fileName() == "port.html";
        QVERIFY(portPage);
    }

    void aHelpFileOfTheCurrentFolderThenOfTheProgramsFolderGoesToTheDesktop() {
        QTemporaryDir current;
        QDir::setCurrent(current.path());
        MainRig rig;
        // "ITSF" is the signature that compiled help files start with. The file is only handed to
        // the desktop as a local-file URL, never read here.
        WriteFile(rig.programDir() + "helpme.chm", "ITSF");
        Find<QAction>(*rig.main, "N3")->trigger();
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(rig.programDir() + "helpme.chm")});

        // A file dialog that moved the current folder moves the help looked for first.
        WriteFile(current.filePath("helpme.chm"), "ITSF");
        // Now the current folder has its own file, and that file wins over the program folder's
        // copy.
        Find<QAction>(*rig.main, "N3")->trigger();
        QCOMPARE(desktop.opened.last(),
                 QUrl::fromLocalFile(QDir(current.path()).absoluteFilePath("helpme.chm")));
        // When a .chm file is found, no help window is created at all.
        QVERIFY(!helpViewer(*rig.main));
    }

    void missingHelpSaysSo() {
        QTemporaryDir current, bare;
        QDir::setCurrent(current.path());
        MainRig rig;
        // The program folder is also empty here, unlike in the contents test, and then the action
        // only shows the message.
        rig.main->Options().executableDir = bare.path();
        Find<QAction>(*rig.main, "N3")->trigger();
        QCOMPARE(rig.dialogs.messages(), QStringList{"Справка не найдена."});
        QVERIFY(!helpViewer(*rig.main));
    }

    void errorColourKeepsTheTextDarkOnADarkPalette() {
        const QPalette light = QGuiApplication::palette();
        QPalette dark = light;
        dark.setColor(QPalette::Base, QColor(35, 38, 41));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        const QColor error(255, 218, 185);
        EditField normal, hinted;
        // A field set to the base colour has no highlight, so it follows later palette changes.
        normal.SetColor(light.color(QPalette::Base));
        hinted.SetColor(error);
        // On the light palette the highlighted field keeps the palette's own text colour.
        QCOMPARE(hinted.palette().color(QPalette::Text), light.color(QPalette::Text));

        // The desktop turns dark while the program runs.
        QGuiApplication::setPalette(dark);
        // A running event loop tells every field so; a test without one tells them itself.
        for (EditField* edit : {&normal, &hinted}) {
            QEvent changed(QEvent::ApplicationPaletteChange);
            // sendEvent delivers the change at once, so the checks below see its effect.
            QCoreApplication::sendEvent(edit, &changed);
        }
        QCOMPARE(normal.palette().color(QPalette::Base), dark.color(QPalette::Base));
        QCOMPARE(normal.palette().color(QPalette::Text), dark.color(QPalette::Text));
        QCOMPARE(hinted.palette().color(QPalette::Base), error);
        // Lightness is on a 0–255 scale. The dark palette's text, QColor(230,230,230), has
        // lightness 230 and would be unreadable on the light error colour; the field must use dark
        // text instead.
        QVERIFY(hinted.palette().color(QPalette::Text).lightness() < 80);
        normal.SetColor(error);
        // Highlighting after the palette change gives the same dark text as highlighting before
        // it.
        QVERIFY(normal.palette().color(QPalette::Text).lightness() < 80);
        // The application palette is process-wide, so it is restored for the tests that follow.
        QGuiApplication::setPalette(light);
    }
};

// The moc include after it is needed because the Q_OBJECT classes are declared in this .cpp file.
QTEST_MAIN(SupportAndHelpTest)
#include "support_and_help_test.moc"
