// The answer panel's fields take their colour from their text however it got there: typed,
// pasted or set by the program after a poll.
#include "platform/ui/colors.h"
#include "platform/ui/talign_edit.h"
#include "platform/ui/tmymaskedit.h"
#include "protocol/ui/answer_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QtTest>

namespace {

// How text reaches a field in put: set by the program, typed key by key, or pasted from the
// clipboard.
enum class Way { Program, Typed, Pasted };

} // namespace

// Registered so that Way can be a data column and be read with QFETCH.
Q_DECLARE_METATYPE(Way)

class AnswerColoursTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AnswerPanel> panel;

    // Looks fields up by object name among the panel's children; a wrong name gives a null
    // pointer.
    QLineEdit* field(const QString& name) { return panel->findChild<QLineEdit*>(name); }

    // Puts text into the field as the user or the program would; typing and pasting replace
    // what the field held.
    void put(const QString& name, Way way, const QString& text) {
        QLineEdit* edit = field(name);
        // Fields of the EditField type have their own SetText and Paste; any other field is set
        // through panel->EditTime, which covers the time field placed in init.
        auto* own = qobject_cast<EditField*>(edit);
        if (way == Way::Program) {
            if (own)
                own->SetText(text);
            else
                panel->EditTime->SetText(text);
            return;
        }
        edit->setFocus();
        edit->selectAll();
        // Select all and a Backspace key empty the field through the same key handling a user
        // would trigger, so the old text cannot mix with the new.
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Puts the cursor at the start, so typing into a masked field fills it from the first
        // position.
        edit->home(false);
        if (way == Way::Typed) {
            QTest::keyClicks(edit, text);
            return;
        }
        QApplication::clipboard()->setText(text);
        if (own)
            own->Paste();
        else
            edit->paste();
    }

private slots:
    void init() {
        panel = std::make_unique<AnswerPanel>();
        // The time field is placed by the test as a fresh TMyMaskEdit. The panel is shown and
        // exposed so that focus and key clicks reach its fields.
        panel->PlaceEditTime(new TMyMaskEdit);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }
    // A new panel for each row keeps colours from carrying over between rows.
    void cleanup() { panel.reset(); }

    // Each row first gives a field a colour by typing before, then puts text in one way. It
    // expects the error colour exactly when marked is true.
    void colourFollowsTheText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before"); // typed first, to give the field a colour
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("marked");
        // A poll fills in a valid number after a wrong one was typed.
        QTest::newRow("serial: valid, set by the poll") << "EditSN"
                                                        << "16777216" << Way::Program << "1234567" << false;
        QTest::newRow("serial: too big, set") << "EditSN"
                                              << "5" << Way::Program << "16777216" << true;
        QTest::newRow("serial: too big, typed") << "EditSN"
                                                << "5" << Way::Typed << "16777216" << true;
        QTest::newRow("serial: valid, pasted") << "EditSN"
                                               << "16777216" << Way::Pasted << "16777215" << false;
        // An emptied serial field keeps the error colour it had, while the address and time fields
        // below return to normal when emptied.
        QTest::newRow("serial: emptied keeps its colour") << "EditSN"
                                                          << "16777216" << Way::Program << "" << true;
        QTest::newRow("address: too big, set") << "EditAnswerAdr"
                                               << "5" << Way::Program << "256" << true;
        QTest::newRow("address: valid, set") << "EditAnswerAdr"
                                             << "256" << Way::Program << "17" << false;
        QTest::newRow("address: emptied is normal") << "EditAnswerAdr"
                                                    << "256" << Way::Program << "" << false;
        QTest::newRow("address: too big, typed") << "EditAnswerAdr"
                                                 << "5" << Way::Typed << "256" << true;
        QTest::newRow("address: too big, pasted") << "EditAnswerAdr"
                                                  << "5" << Way::Pasted << "256" << true;
        QTest::newRow("time: 25:99 set") << "EditTime"
                                         << "1200" << Way::Program << "25:99" << true;
        // Time is typed without the colon, which the masked field holds itself, so 2599 reads as
        // 25:99.
        QTest::newRow("time: 25:99 typed") << "EditTime"
                                           << "1200" << Way::Typed << "2599" << true;
        QTest::newRow("time: 12:60 pasted") << "EditTime"
                                            << "1200" << Way::Pasted << "12:60" << true;
        // A blank in place of the hour's first digit is marked, as is a half-typed time.
        QTest::newRow("time: one-digit hour") << "EditTime"
                                              << "1200" << Way::Program << " 9:05" << true;
        QTest::newRow("time: half typed") << "EditTime"
                                          << "1200" << Way::Typed << "1" << true;
        QTest::newRow("time: 23:59 set") << "EditTime"
                                         << "2599" << Way::Program << "23:59" << false;
        QTest::newRow("time: 00:00 typed") << "EditTime"
                                           << "2599" << Way::Typed << "0000" << false;
        QTest::newRow("time: emptied is normal") << "EditTime"
                                                 << "2599" << Way::Program << "" << false;
    }
    void colourFollowsTheText() {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(Way, way);
        QFETCH(QString, text);
        QFETCH(bool, marked);
        put(name, Way::Typed, before);
        put(name, way, text);
        // The colour is read from the Base role of the field's palette.
        QCOMPARE(field(name)->palette().color(QPalette::Base), marked ? ErrorColor() : WindowColor());
    }
};

QTEST_MAIN(AnswerColoursTest)
#include "answer_colours_test.moc"
