/*
 * Drives a shown TAlignEdit with simulated keys, clipboard contents and QtTest to check the path
 * of each typed character through OnKeyPress. The handler may drop a key by setting it to
 * QChar(0), change it, or turn it into backspace (8). The tests also cover how keys without a
 * character, editing shortcuts and Enter or Escape behave, how pastes are judged whole by the same
 * handler, and how upper case, max length, colours and OnKeyUp work. init builds, shows and
 * focuses a fresh field before each test and cleanup destroys it, so no handler, text or selection
 * carries over between tests.
 */
#include "menu_actions.h"
#include "platform/ui/colors.h"
#include "platform/ui/edit_field.h"
#include "platform/ui/talign_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Lets only backspace, digits and a-f (entered as A-F) through, at most `limit` characters:
// the kind of filter the number fields use.
auto hexFilter(EditField& edit, int limit, QString* seen = nullptr) {
    // The lambda keeps a reference to the field, so the field must outlive the handler; seen
    // records every key before it is judged.
    return [&edit, limit, seen](QChar& key) {
        if (seen)
            *seen += key;
        // Backspace is let through before the length check, so a full field can still be
        // shortened.
        if (key == QChar(8))
            return;
        // The limit counts the whole text, selected characters included, so a full field refuses a
        // key even when a selection would be replaced.
        if (edit.Text().size() >= limit) {
            key = QChar(0);
            return;
        }
        // Lower-case a-f are upper-cased in place, digits and A-F pass, and anything else is
        // dropped.
        if (key >= u'a' && key <= u'f')
            key = key.toUpper();
        else if (!key.isDigit() && !(key >= u'A' && key <= u'F'))
            key = QChar(0);
    };
}

} // namespace

class TEditTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TAlignEdit> edit;

private slots:
    void init() {
        edit = std::make_unique<TAlignEdit>();
        edit->show();
        // Waiting until the window is exposed makes sure the key events reach a focused, visible
        // widget.
        QVERIFY(QTest::qWaitForWindowExposed(edit.get()));
        edit->setFocus();
    }
    void cleanup() { edit.reset(); }

    // Each row gives the key, its modifiers, the text the event carries and the code the handler
    // must see. Ctrl combinations arrive as control codes, for example Ctrl+A as 1, and Ctrl+X
    // arrives as 24 even with empty event text, so the code does not come from the text alone;
    // keypad Enter gives the same 13 as Return.
    void keysReachTheHandlerAsToolkitCharacters_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "\b" << 8;
        QTest::newRow("enter") << int(Qt::Key_Return) << 0 << "\r" << 13;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << 13;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << "\x1b" << 27;
        QTest::newRow("ctrl+a") << int(Qt::Key_A) << int(Qt::ControlModifier) << "\x01" << 1;
        QTest::newRow("ctrl+c") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << 3;
        QTest::newRow("ctrl+v") << int(Qt::Key_V) << int(Qt::ControlModifier) << "\x16" << 22;
        QTest::newRow("ctrl+x no text") << int(Qt::Key_X) << int(Qt::ControlModifier) << "" << 24;
        QTest::newRow("ctrl+z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << "\x1a" << 26;
        QTest::newRow("a") << int(Qt::Key_A) << 0 << "a" << int('a');
        QTest::newRow("shift+a") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << int('A');
        // The expected code is that of the lower-case letter the event text carries, not the key
        // value.
        QTest::newRow("cyrillic") << 0x414 << 0 << QStringLiteral("д") << 0x434;
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << " " << int(' ');
    }
    void keysReachTheHandlerAsToolkitCharacters() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, code);
        QList<int> seen;
        edit->OnKeyPress = [&](QChar& k) { seen << k.unicode(); };
        QTest::sendKeyEvent(QTest::Click, edit.get(), Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        // Each click must reach the handler exactly once.
        QCOMPARE(seen, QList<int>{code});
    }

    void keysWithoutCharacterPassUnfiltered() {
        QString seen;
        // Typing 123 first gives text to edit; seen is then cleared, so only the navigation keys
        // could show up in it.
        edit->OnKeyPress = hexFilter(*edit, 8, &seen);
        QList<int> released;
        edit->OnKeyUp = [&](int key) { released << key; };
        QTest::keyClicks(edit.get(), "123");
        seen.clear();
        // Home then Delete removes the 1, leaving 23; End then Left leaves the cursor at 1, and F5
        // changes nothing. None of these keys reaches OnKeyPress, but all reach OnKeyUp; mid(3)
        // skips the releases of 1, 2 and 3.
        QTest::keyClick(edit.get(), Qt::Key_Home);
        QTest::keyClick(edit.get(), Qt::Key_Delete);
        QTest::keyClick(edit.get(), Qt::Key_End);
        QTest::keyClick(edit.get(), Qt::Key_Left);
        QTest::keyClick(edit.get(), Qt::Key_F5);
        QCOMPARE(edit->Text(), QString("23"));
        QCOMPARE(edit->cursorPosition(), 1);
        QVERIFY(seen.isEmpty());
        QCOMPARE(released.mid(3),
                 (QList<int>{Qt::Key_Home, Qt::Key_Delete, Qt::Key_End, Qt::Key_Left, Qt::Key_F5}));
    }

    void handlerDropsAndChangesKeys() {
        edit->OnKeyPress = hexFilter(*edit, 4);
        // x, the dot, the dash and g are dropped, a becomes A and F is kept, giving 1AF.
        QTest::keyClicks(edit.get(), "1x.a-Fg");
        QCOMPARE(edit->Text(), QString("1AF"));
        // Only the first 9 fits under the limit of 4.
        QTest::keyClicks(edit.get(), "9999");
        QCOMPARE(edit->Text(), QString("1AF9"));
        // The length rule counts selected characters too: a full field is not overtyped.
        edit->selectAll();
        QTest::keyClick(edit.get(), Qt::Key_5);
        QCOMPARE(edit->Text(), QString("1AF9"));
        QTest::keyClick(edit.get(), Qt::Key_Backspace);
        QCOMPARE(edit->Text(), QString());
    }

    void keyTurnedIntoBackspaceDeletes() {
        // Once the text is 0, any key becomes backspace, so typing 7 deletes the 0 instead of
        // adding a digit.
        edit->OnKeyPress = [&](QChar& key) {
            if (edit->Text().trimmed() == "0")
                key = QChar(8);
        };
        QTest::keyClicks(edit.get(), "0");
        QCOMPARE(edit->Text(), QString("0"));
        QTest::keyClick(edit.get(), Qt::Key_7);
        QCOMPARE(edit->Text(), QString());
        // With the field empty the rule no longer fires, and digits are typed normally.
        QTest::keyClicks(edit.get(), "12");
        QCOMPARE(edit->Text(), QString("12"));
    }

    void droppedEditingKeysStillEdit() {
        QApplication::clipboard()->setText("99");
        // The hex filter drops the control codes of Ctrl+A, C, V and X, yet select, copy, paste
        // and cut still work. The clipboard starts as 99, so the pasted 12 proves the copy
        // happened.
        edit->OnKeyPress = hexFilter(*edit, 8);
        QSignalSpy returned(edit.get(), &QLineEdit::returnPressed);
        QTest::keyClicks(edit.get(), "12");
        QTest::keyClick(edit.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit->selectedText(), QString("12"));
        QTest::keyClick(edit.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("12"));
        QTest::keyClick(edit.get(), Qt::Key_End);
        QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->Text(), QString("1212"));
        QTest::keyClick(edit.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(edit->Text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QString("1212"));
        // A refused Enter or Escape changes nothing here and goes on to the dialog or window.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "\x1b");
            QApplication::sendEvent(edit.get(), &press);
            QVERIFY(!press.isAccepted());
        }
        QCOMPARE(returned.count(), 0);
    }

    void survivingControlCharactersEdit() {
        // Letters are dropped but control characters pass: Ctrl+V then pastes as the field does.
        edit->OnKeyPress = [](QChar& key) {
            if (key.isLetter())
                key = QChar(0);
        };
        QSignalSpy returned(edit.get(), &QLineEdit::returnPressed);
        QApplication::clipboard()->setText("ab");
        QTest::keyClicks(edit.get(), "1x2");
        QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->Text(), QString("12ab"));
        QTest::keyClick(edit.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit->selectedText(), QString("12ab"));
        QTest::keyClick(edit.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(edit->Text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QString("12ab"));
        // Ctrl+Z undoes the cut, bringing back 12ab.
        QTest::keyClick(edit.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->Text(), QString("12ab"));
        // A Return that survives the handler is acted on and emits returnPressed once.
        QTest::keyClick(edit.get(), Qt::Key_Return);
        QCOMPARE(returned.count(), 1);
    }

    void pasteIsTakenWholeOrNotAtAll() {
        edit->OnKeyPress = hexFilter(*edit, 4);
        // The result shows that only the first line is taken and its blank is trimmed before
        // judging. Whole, the six hex characters 1a2b3c would exceed the limit of 4, and the paste
        // would be refused entirely.
        QApplication::clipboard()->setText(" 1a2b\r\n3c");
        std::unique_ptr<QMenu> menu(edit->CreateContextMenu());
        QAction* paste = PasteAction(menu.get());
        QVERIFY(paste);
        paste->trigger();
        QCOMPARE(edit->Text(), QString("1A2B"));
        // The dash would be dropped by the filter, so the whole paste is refused and the field
        // stays empty.
        QApplication::clipboard()->setText("1a-2b");
        edit->SetText("");
        paste->trigger();
        QCOMPARE(edit->Text(), QString());

        QSignalSpy edited(edit.get(), &QLineEdit::textEdited);
        QApplication::clipboard()->setText("f0x");
        // Shift+Insert goes the same way: the x makes all of f0x refused.
        QTest::keyClick(edit.get(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(edit->Text(), QString());
        QApplication::clipboard()->setText("f0");
        edit->Paste();
        QCOMPARE(edit->Text(), QString("F0"));
        // Only the accepted paste emits textEdited, once for the whole paste rather than once per
        // character.
        QCOMPARE(edited.count(), 1);
        // The length limit holds for the paste as a whole; a selection goes before it is judged.
        QApplication::clipboard()->setText("123");
        // F0 plus 123 would make 5 characters, so nothing is inserted, while 12 makes exactly 4.
        // Selecting 0 and 1 removes them first, leaving F2, and ab then fits: FAB2.
        edit->Paste();
        QCOMPARE(edit->Text(), QString("F0"));
        QApplication::clipboard()->setText("12");
        edit->Paste();
        QCOMPARE(edit->Text(), QString("F012"));
        edit->setSelection(1, 2);
        QApplication::clipboard()->setText("ab");
        edit->Paste();
        QCOMPARE(edit->Text(), QString("FAB2"));
    }

    void pasteWithoutHandlerIsPlain() {
        // Without a handler, paste takes the first line as it is and cuts it at the maximum length
        // of 5.
        edit->SetMaxLength(5);
        QApplication::clipboard()->setText("ab-cdefg\nsecond");
        edit->Paste();
        QCOMPARE(edit->Text(), QString("ab-cd"));
    }

    void upperCaseAndMaxLength() {
        // The handler sees the keys as typed, in lower case, while the field stores upper case;
        // the limit of 4 drops the d.
        edit->SetCharCase(EditCharCase::ecUpperCase);
        edit->SetMaxLength(4);
        QString seen;
        edit->OnKeyPress = [&](QChar& key) { seen += key; };
        QTest::keyClicks(edit.get(), "ab1cd");
        QCOMPARE(seen, QString("ab1cd"));
        QCOMPARE(edit->Text(), QString("AB1C"));
        // Typing over a selection replaces it, and pasted text is upper-cased too.
        edit->selectAll();
        QTest::keyClicks(edit.get(), "z");
        QCOMPARE(edit->Text(), QString("Z"));
        QApplication::clipboard()->setText("xy");
        QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->Text(), QString("ZXY"));
        // Program text is upper case as well but not cut to the typing limit.
        edit->SetText("serial123");
        QCOMPARE(edit->Text(), QString("SERIAL123"));
    }

    void programTextPassesNoFilterAndKeepsTheColour() {
        int filtered = 0;
        int released = 0;
        edit->OnKeyPress = [&](QChar& key) {
            ++filtered;
            key = QChar(0);
        };
        edit->OnKeyUp = [&](int) { ++released; };
        edit->SetColor(ErrorColor());
        // SetText bypasses both OnKeyPress and OnKeyUp, so text that the handler would drop
        // entirely is stored as given, and the colour set before is kept.
        edit->SetText("zz-12");
        QCOMPARE(edit->Text(), QString("zz-12"));
        QCOMPARE(filtered, 0);
        QCOMPARE(released, 0);
        QCOMPARE(edit->Color(), ErrorColor());
        edit->SetColor(WindowColor());
        QCOMPARE(edit->Color(), WindowColor());
        // WindowColor follows the palette's Base colour, while ErrorColor is a fixed RGB value.
        QCOMPARE(WindowColor(), QApplication::palette().color(QPalette::Base));
        QCOMPARE(ErrorColor(), QColor(255, 218, 185));
    }

    void keyUpAfterEveryReleaseButNotRepeats() {
        QList<int> released;
        edit->OnKeyUp = [&](int key) { released << key; };
        // The handler drops every key, yet OnKeyUp still reports the 7 and a bare Control release.
        // The autorepeat release, whose last argument is true, is not reported.
        edit->OnKeyPress = [](QChar& key) { key = QChar(0); };
        QTest::keyClick(edit.get(), Qt::Key_7);
        QTest::keyRelease(edit.get(), Qt::Key_Control);
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_8, Qt::NoModifier, "8", true);
        QApplication::sendEvent(edit.get(), &repeat);
        QCOMPARE(released, (QList<int>{Qt::Key_7, Qt::Key_Control}));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and clipboard need, then runs each private
// slot with init and cleanup around it.
QTEST_MAIN(TEditTest)
#include "edit_field_test.moc"
