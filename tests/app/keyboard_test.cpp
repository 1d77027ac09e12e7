// The keyboard in the main window: the editing keys in the fields with a key filter, Enter in the
// address field and on a device the scan found, Escape in the dialogs, the window's shortcuts.
#include "find_control.h"
#include "main_rig.h"

#include "platform/ui/edit_field.h"
#include "platform/ui/tmymaskedit.h"
#include "protocol/bus_scan.h"
#include "protocol/ui/bus_scan_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

// EditField and TMyMaskEdit are filled through their own SetText. Any other QLineEdit is left as
// it is.
void setFieldText(QLineEdit* field, const QString& text) {
    if (auto* edit = qobject_cast<EditField*>(field))
        edit->SetText(text);
    else if (auto* time = qobject_cast<TMyMaskEdit*>(field))
        time->SetText(text);
}

// A TMyMaskEdit is read through its own Text(), every other field through QLineEdit::text().
QString fieldText(const QLineEdit* field) {
    if (const auto* time = qobject_cast<const TMyMaskEdit*>(field))
        return time->Text();
    return field->text();
}

// Plays a user's script on a field: "click" clicks into its middle, "type:<text>" types the text,
// anything else is a key sequence ("Ctrl+A", "Shift+Ins", "End").
void play(QLineEdit* field, const QString& script) {
    // Steps are split on spaces, so a "type:" step cannot carry a space. mid(5) drops the five
    // characters of "type:".
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        if (step == u"click")
            QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        else if (step.startsWith(u"type:"))
            QTest::keyClicks(field, step.mid(5));
        else
            QTest::keySequence(field, QKeySequence(step));
    }
}

// The simulated device the keys poll and the scan finds.
constexpr uint8_t DeviceAddress = 1;

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;

    // Looks up a control of the main window by its object name.
    template <typename T> T* control(const char* name) { return Find<T>(*rig->main, name); }

    // The poll's first request went out to the device.
    bool polled() const {
        const QStringList wire = rig->wire();
        // Only the first frame on the wire counts. The prefix is address 01, function 04 and data
        // 00010002, without the checksum.
        return !wire.isEmpty() && wire.front().startsWith("010400010002");
    }

private slots:
    void init() {
        // Every test gets a fresh rig with one simulated device at DeviceAddress.
        rig = std::make_unique<MainRig>();
        rig->bus.addDevice(DeviceAddress);
        // The serial-number field opens with an identification answer; the keys do not need one.
        control<EditField>("EditSN")->setEnabled(true);
    }
    void cleanup() { rig.reset(); }

    // The columns are the field's object name, its text before the keys, the clipboard before, the
    // key script, the field's text after and the clipboard after.
    void editingKeysInTheFilteredFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("expectedClipboard");
        // The report: a click, Ctrl+A and typing must replace the number, not insert into it.
        QTest::newRow("serial: click, select all, type") << "EditSN"
                                                         << "1234567"
                                                         << ""
                                                         << "click Ctrl+A type:2"
                                                         << "2"
                                                         << "";
        // "click Ctrl+A type:7" turns "12" into "7": the selection is replaced, and the digit is
        // not inserted beside "12".
        QTest::newRow("address: select all, type") << "EditAdres"
                                                   << "12"
                                                   << ""
                                                   << "click Ctrl+A type:7"
                                                   << "7"
                                                   << "";
        // Hex typed in lower case comes out upper case: "ff" shows as "FF".
        QTest::newRow("data: select all, type") << "EditData"
                                                << "0102"
                                                << ""
                                                << "Ctrl+A type:ff"
                                                << "FF"
                                                << "";
        // A full field is still not overtyped through a selection (the filter counts it).
        QTest::newRow("address full: typing over the selection") << "EditAdres"
                                                                 << "255"
                                                                 << ""
                                                                 << "Ctrl+A type:1"
                                                                 << "255"
                                                                 << "";
        // Ctrl+C copies "43", two Backspaces empty the field, and Ctrl+V puts "43" back, so the
        // clipboard ends holding "43".
        QTest::newRow("command: copy, then paste back") << "ComboboxCommand"
                                                        << "43"
                                                        << ""
                                                        << "Ctrl+A Ctrl+C End Backspace Backspace Ctrl+V"
                                                        << "43"
                                                        << "43";
        // Cutting the selection leaves the field empty and puts "255" on the clipboard.
        QTest::newRow("new address: cut") << "EditAnswerAdr"
                                          << "255"
                                          << ""
                                          << "Ctrl+A Ctrl+X"
                                          << ""
                                          << "255";
        // Ctrl+Insert works as copy: the field keeps "AB" and the clipboard gets it.
        QTest::newRow("data: ctrl+insert copies") << "EditData"
                                                  << "AB"
                                                  << ""
                                                  << "Ctrl+A Ctrl+Ins"
                                                  << "AB"
                                                  << "AB";
        // Shift+Delete works as cut: the field empties and the clipboard gets "AB".
        QTest::newRow("data: shift+delete cuts") << "EditData"
                                                 << "AB"
                                                 << ""
                                                 << "Ctrl+A Shift+Del"
                                                 << ""
                                                 << "AB";
        // Shift+Insert pastes at the end: "01" plus "dead" gives "01DEAD", upper-cased, while the
        // clipboard keeps its lower case.
        QTest::newRow("data: shift+insert pastes") << "EditData"
                                                   << "01"
                                                   << "dead"
                                                   << "End Shift+Ins"
                                                   << "01DEAD"
                                                   << "dead";
        QTest::newRow("serial: paste over the selection") << "EditSN"
                                                          << "1234567"
                                                          << "7654321"
                                                          << "Ctrl+A Ctrl+V"
                                                          << "7654321"
                                                          << "7654321";
        // Unlike typing into a full field, pasting over the selection replaces the whole "255"
        // with "17".
        QTest::newRow("address full: paste over the selection") << "EditAdres"
                                                                << "255"
                                                                << "17"
                                                                << "Ctrl+A Ctrl+V"
                                                                << "17"
                                                                << "17";
        // The blanks and the line ending around the pasted number are dropped from the field, not
        // from the clipboard.
        QTest::newRow("serial: blanks around the copy") << "EditSN"
                                                        << ""
                                                        << " 1234567\r\n"
                                                        << "Ctrl+V"
                                                        << "1234567"
                                                        << " 1234567\r\n";
        // Refused whole, not filtered: what the filter would not take key by key, and what would
        // pass the length limits.
        QTest::newRow("serial: letters refused") << "EditSN"
                                                 << "12"
                                                 << "3a4"
                                                 << "End Shift+Ins"
                                                 << "12"
                                                 << "3a4";
        // A serial number may not begin with 0, so "0123" is refused and the field stays empty.
        QTest::newRow("serial: leading zero refused") << "EditSN"
                                                      << ""
                                                      << "0123"
                                                      << "Shift+Ins"
                                                      << ""
                                                      << "0123";
        // Nine digits are too many for the serial field, which stays empty.
        QTest::newRow("serial: nine digits refused") << "EditSN"
                                                     << ""
                                                     << "123456789"
                                                     << "Shift+Ins"
                                                     << ""
                                                     << "123456789";
        QTest::newRow("address: letters refused") << "EditAdres"
                                                  << ""
                                                  << "1a2"
                                                  << "Shift+Ins"
                                                  << ""
                                                  << "1a2";
        // An address takes at most three digits, so "1234" is refused.
        QTest::newRow("address: four digits refused") << "EditAdres"
                                                      << ""
                                                      << "1234"
                                                      << "Shift+Ins"
                                                      << ""
                                                      << "1234";
        // "25" followed by "55" would make four digits, so the paste is refused and "25" stays.
        QTest::newRow("new address: too long after the text") << "EditAnswerAdr"
                                                              << "25"
                                                              << "55"
                                                              << "End Shift+Ins"
                                                              << "25"
                                                              << "55";
        // A blank inside pasted hex makes the whole paste refused, not just the blank.
        QTest::newRow("data: blanks between bytes refused") << "EditData"
                                                            << ""
                                                            << "de ad"
                                                            << "Shift+Ins"
                                                            << ""
                                                            << "de ad";
        // The time field's mask puts the colon in itself: typing 1234 gives "12:34".
        QTest::newRow("time: select all, type") << "EditTime"
                                                << "09:05"
                                                << ""
                                                << "Ctrl+A type:1234"
                                                << "12:34"
                                                << "";
        // A pasted time that already has its colon replaces the selected time as it stands.
        QTest::newRow("time: paste over the selection") << "EditTime"
                                                        << "09:05"
                                                        << "14:30"
                                                        << "Ctrl+A Ctrl+V"
                                                        << "14:30"
                                                        << "14:30";
    }
    void editingKeysInTheFilteredFields() {
        QFETCH(QString, field);
        QFETCH(QString, start);
        QFETCH(QString, clipboard);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QFETCH(QString, expectedClipboard);
        auto* edit = control<QLineEdit>(qPrintable(field));
        setFieldText(edit, start);
        // The clipboard is set before the keys play, so the paste rows read their given text and
        // the other rows start from an empty clipboard.
        QApplication::clipboard()->setText(clipboard);
        edit->setFocus();
        // end(false) moves the cursor to the end without selecting anything. Scripts that paste
        // without a click or Ctrl+A therefore append.
        edit->end(false);
        play(edit, keys);
        QCOMPARE(fieldText(edit), expected);
        QCOMPARE(QApplication::clipboard()->text(), expectedClipboard);
    }

    void enterInTheAddressFieldPolls() {
        // Enter in the address field alone, with no button pressed, must start the poll.
        auto* address = control<EditField>("EditAdres");
        QTest::keyClicks(address, QString::number(DeviceAddress));
        QTest::keyClick(address, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(polled(), 10000);
        // The field still holds the typed address once the poll has begun.
        QCOMPARE(address->Text(), QString::number(DeviceAddress));
    }

    void enterOnAFoundDeviceTakesIt() {
        bool accepted = false;
        // The scan dialog is modal, so all its steps run inside the callback. They cover the range
        // from DeviceAddress to the next address, a scan given up to 30 s, one found row, and
        // Enter on that row.
        rig->dialogs.OnDialog = WhileShown([&](QDialog& dialog) {
            auto& form = static_cast<BusScanForm&>(dialog);
            form.EditAdrFrom->setValue(DeviceAddress);
            form.EditAdrTo->setValue(DeviceAddress + 1);
            QTest::mouseClick(form.BtnScanStart, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!form.Scan().Running(), 30000);
            QCOMPARE(form.GridDevices->rowCount(), 1);
            form.GridDevices->setFocus();
            form.GridDevices->setCurrentCell(0, 0);
            QTest::keyClick(form.GridDevices, Qt::Key_Return);
            // Recorded inside the callback because the dialog's result is only known after the
            // Enter has closed it.
            accepted = !form.isVisible() && form.result() == QDialog::Accepted;
        });
        control<QAction>("MMO_Scan")->trigger();
        QVERIFY(accepted);
        // Taking the found device writes its address into the main window's address field.
        QCOMPARE(control<EditField>("EditAdres")->Text(), QString::number(DeviceAddress));
    }

    void escapeClosesTheScanAndThePortDialog() {
        // Gives focus to the given widget, presses Escape, and reports whether the dialog closed
        // as rejected.
        const auto escape = [](QDialog& dialog, QWidget* focus) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Escape);
            return !dialog.isVisible() && dialog.result() == QDialog::Rejected;
        };
        bool closed = false;
        rig->dialogs.OnDialog = WhileShown(
            [&](QDialog& dialog) { closed = escape(dialog, static_cast<BusScanForm&>(dialog).EditAdrFrom); });
        control<QAction>("MMO_Scan")->trigger();
        QVERIFY(closed);

        // The settings file is read before the port dialog opens. Afterwards it is compared byte
        // for byte, which shows that Escape saved nothing.
        const QString settings = rig->programDir() + "settings.ini";
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        closed = false;
        rig->dialogs.OnDialog = WhileShown(
            [&](QDialog& dialog) { closed = escape(dialog, dialog.findChild<QWidget*>("ListPort")); });
        control<QAction>("MMO_Port")->trigger();
        QVERIFY(closed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void shortcutsWorkFromTheFieldsAndShowInTheMenu() {
        // The shortcuts belong to the menu actions, so they show in the menu. They are then
        // pressed while EditData has focus.
        QCOMPARE(control<QAction>("MM_cmdfile")->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(control<QAction>("N5")->shortcut(), QKeySequence("Ctrl+S"));

        auto* data = control<EditField>("EditData");
        data->SetText("00");
        data->setFocus();
        QTest::keySequence(data, QKeySequence("Ctrl+O"));
        QTest::keySequence(data, QKeySequence("Ctrl+S"));
        const std::vector<ScriptedDialogs::Call>& calls = rig->dialogs.calls();
        // Exactly two dialog calls, in key order: Ctrl+O opens a file and Ctrl+S saves one.
        QCOMPARE(calls.size(), size_t(2));
        QCOMPARE(calls[0].kind, ScriptedDialogs::CallKind::OpenFile);
        QCOMPARE(calls[1].kind, ScriptedDialogs::CallKind::SaveFile);

        control<EditField>("EditAdres")->SetText(QString::number(DeviceAddress));
        // F5 pressed in the data field polls the address just set.
        QTest::keyClick(data, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(polled(), 10000);
        // The send below waits until the poll has enabled its buttons.
        QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>("BtnAdrSend")->isEnabled(), 10000);

        // The send: address 1, command 43 (2B, the identification), no data.
        const qsizetype before = rig->wire().size();
        // The command field takes decimal 43, which goes out as hex 2B: the frame must start with
        // "012B".
        control<EditField>("ComboboxCommand")->SetText("43");
        data->SetText("");
        QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>("SpeedButton1")->isEnabled(), 10000);
        // Ctrl+Return pressed in the data field sends the frame, which the growing wire list
        // shows.
        QTest::keySequence(data, QKeySequence(Qt::CTRL | Qt::Key_Return));
        QTRY_VERIFY_WITH_TIMEOUT(rig->wire().size() > before, 10000);
        QVERIFY(rig->wire().back().startsWith("012B"));
        QCOMPARE(data->Text(), QString());
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
