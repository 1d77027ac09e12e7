// The serial-number write in the real main window, against the in-process simulator, with the
// serial-number list in the window's program directory.
#include "find_control.h"
#include "main_rig.h"

#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "platform/ui/colors.h"
#include "platform/cp1251_text.h"
#include "platform/ttimer.h"
#include "protocol/ui/answer_panel.h"
#include "protocol/serial_list.h"
#include "protocol/serial_number_rules.h"
#include "protocol/write_messages.h"

#include <QCheckBox>
#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the serial-number write through the real main window. Each test first puts a list file in
// the window's program directory, then checks three things: what the list file holds afterwards,
// which frame reaches the simulated device, and which message boxes the user sees. Each init
// pretends an identification has happened by calling identified, which points the core's state at
// the list and enables the serial controls; send then types an address and number and clicks the
// write button. A write adds a line of the form "key TAB date" to the list before the frame goes
// out, and each refusal leaves the list's bytes unchanged.
const QString Header = QStringLiteral(";Список серийных номеров изделия 10C");
// A fixed wait used only to show that nothing appears on the wire. An absence cannot be polled
// for.
constexpr int NothingSentWaitMs = 250;

// The date the window writes into new list lines. Comparing in the system locale's short format
// keeps the test independent of the locale.
QString today() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

// An unreadable or missing file yields empty bytes, so comparisons with before still work when the
// list is absent.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Every slot has its own rig and one device at address 1 with serial 7. init always leaves the
// window in its post-identification state.
class SerialNumberWriteTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;
    AnswerPanel* panel = nullptr;
    // Set only when readOnlyListSendsNothing has made the list immutable. cleanup lifts that flag.
    QString immutableList;

    // The list path is built from the program directory and the type code 6102.
    QString listPath() const { return SerialListPath(rig->programDir(), "6102"); }
    // Writes the lines in the single-byte Cyrillic code page the window reads.
    void writeList(const QStringList& lines) { WriteCp1251Lines(listPath(), lines); }
    // What the identification answer leaves behind for a Korvanta10C with a list.
    void identified(const QString& modelShortName = "10C") {
        // Points the window at this list and short model name directly, as a 2B answer would. The
        // serial field and button are enabled the same way.
        rig->main->Core().State.SerialListFileName = listPath();
        rig->main->Core().State.ModelShortName = modelShortName;
        panel->EditSN->setEnabled(true);
        panel->BtnSNSend->setEnabled(true);
    }
    // Address "1" matches the device init adds.
    void send(const QString& number, const QString& address = "1") {
        Find<TAlignEdit>(*rig->main, "EditAdres")->SetText(address);
        panel->EditSN->SetText(number);
        QTest::mouseClick(panel->BtnSNSend, Qt::LeftButton);
    }
    // This check can only come after the refusal has already been asserted.
    void expectNothingSent() {
        QTest::qWait(NothingSentWaitMs);
        QCOMPARE(rig->wire(), QStringList());
    }

private slots:
    void init() {
        rig = std::make_unique<MainRig>();
        rig->bus.addDevice(1, SimModel::Korvanta10C, 7);
        panel = Find<AnswerPanel>(*rig->main, "GroupBox1");
        // No list file exists yet at this point. Tests write their own, or leave it absent on
        // purpose.
        identified();
    }
    // An immutable file stays unchangeable even for the superuser, so the flag is removed before
    // the rig goes.
    void cleanup() {
        if (!immutableList.isEmpty())
            QProcess::execute("chattr", {"-i", immutableList});
        immutableList.clear();
        rig.reset();
    }

    void newNumbersAreListedAndWritten_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("request");
        // The key is the number padded to eight digits and grouped 2-3-3. Both requests start the
        // same and differ only in the last six hex digits, which carry the number: 5 becomes
        // 000005.
        QTest::newRow("1234567") << "1234567"
                                 << "01 234 567"
                                 << "01306258193412D687";
        QTest::newRow("5") << "5"
                           << "00 000 005"
                           << "013062581934000005";
    }
    // The list already holds 7, so a different number is new and goes through without a box.
    void newNumbersAreListedAndWritten() {
        QFETCH(QString, number);
        QFETCH(QString, key);
        QFETCH(QString, request);
        writeList({Header, ";", ";", ";", "00 000 007\t01.01.2024"});
        const QByteArray before = bytesOf(listPath());
        send(number);
        // The new line is appended after the existing bytes and ends in CR LF.
        QCOMPARE(bytesOf(listPath()), before + EncodeCp1251(key + "\t" + today()) + "\r\n");
        QTRY_COMPARE(rig->wire(), QStringList{FrameText(request)});
        // The simulator stores the written serial, which proves the frame was accepted.
        QTRY_COMPARE(rig->bus.device(1)->serial, number.toUInt());
        QCOMPARE(rig->dialogs.messages(), QStringList());
        // Nothing of the panel changes.
        QVERIFY(panel->BtnSNSend->isEnabled());
        QCOMPARE(panel->EditSN->Text(), number);
    }

    // A number already in the list raises a confirmation box. OK goes on with the write; Cancel
    // stops it.
    void listedNumberAsksFirst_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void listedNumberAsksFirst() {
        QFETCH(bool, ok);
        // Digits without the blanks still name the number.
        writeList({Header, ";", ";", ";", "0123456799\t01.01.2024"});
        const QByteArray before = bytesOf(listPath());
        // The recorder answers the next box with the queued result.
        rig->dialogs.queueBoxAnswer(ok ? BoxResult::Ok : BoxResult::Cancel);
        send("1234567");
        // The first recorded call is the confirmation box itself.
        const auto& box = rig->dialogs.calls().at(0);
        QCOMPARE(box.text, WriteMessage::SerialExists("1234567"));
        QCOMPARE(box.boxKind, BoxKind::Error);
        QCOMPARE(box.buttons, BoxButtons::OkCancel);
        // On OK the list grows and the frame goes out. The only message is the box.
        if (ok) {
            // The line of the list does not carry the entry's key, so the entry is added.
            QCOMPARE(ReadCp1251Lines(listPath()).last(), "01 234 567\t" + today());
            QTRY_COMPARE(rig->wire(), QStringList{FrameText("01306258193412D687")});
            QCOMPARE(rig->dialogs.messages().size(), 1);
        } else {
            // On Cancel a cancel message follows the box, and the list and the wire stay as they
            // were.
            QCOMPARE(rig->dialogs.messages().mid(1), QStringList{WriteMessage::WriteCancelled});
            QCOMPARE(bytesOf(listPath()), before);
            expectNothingSent();
        }
    }

    // Sent once without a box, the same number again needs the confirmation and adds no line.
    void secondWriteOfTheSameNumberKeepsOneLine() {
        // A list with only its head, so the first send adds the key without asking.
        writeList({Header, ";", ";", ";"});
        send("1234567");
        QTRY_COMPARE(rig->wire().size(), 1);
        send("1234567");
        QTRY_COMPARE(rig->wire().size(), 2);
        // Only the second send raised a box.
        QCOMPARE(rig->dialogs.messages(), QStringList{WriteMessage::SerialExists("1234567")});
        // The confirmed second write does not add a duplicate line.
        QCOMPARE(ReadCp1251Lines(listPath()).filter("01 234 567").size(), 1);
    }

    // No list file is written, so the window has to create one. Its first line names the short
    // model name, or a fixed longer name when that is empty.
    void deletedListIsCreatedWithItsHead_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("10C") << "10C" << Header;
        QTest::newRow("no short name") << "" << QStringLiteral(";Список серийных номеров изделия KV10C-X");
    }
    // identified runs again with the row's short name, overriding the one set in init.
    void deletedListIsCreatedWithItsHead() {
        QFETCH(QString, model);
        QFETCH(QString, firstLine);
        identified(model);
        send("5");
        // The created file has a four-line head, followed by the new entry.
        QCOMPARE(ReadCp1251Lines(listPath()),
                 (QStringList{firstLine, QStringLiteral(";серийный номер, дата изменения"), ";", ";",
                              "00 000 005\t" + today()}));
        // The last line ends with CR LF like the others.
        QVERIFY(bytesOf(listPath()).endsWith("\r\n"));
        QTRY_COMPARE(rig->wire(), QStringList{FrameText("013062581934000005")});
    }

    // Each row is refused before the list is touched, with the exact message shown.
    void refusalsSendNothingAndKeepTheList_data() {
        QTest::addColumn<QString>("adres");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        using namespace WriteMessage;
        QTest::newRow("no address") << ""
                                    << "5" << AddressFieldEmpty;
        QTest::newRow("no number") << "1"
                                   << "" << SerialEmpty;
        // 16777216 is the first value that needs more than 24 bits.
        QTest::newRow("above 24 bits") << "1"
                                       << "16777216" << SerialError;
        QTest::newRow("not a number") << "1"
                                      << "12A" << SerialError;
        // Decimal addresses stop at 255.
        QTest::newRow("decimal address 256") << "256"
                                             << "5" << CheckAddress;
    }
    // The list is written first, so the test can show its bytes are unchanged afterwards.
    void refusalsSendNothingAndKeepTheList() {
        QFETCH(QString, adres);
        QFETCH(QString, number);
        QFETCH(QString, message);
        writeList({Header, ";", ";", ";"});
        const QByteArray before = bytesOf(listPath());
        send(number, adres);
        QCOMPARE(rig->dialogs.messages(), QStringList{message});
        QCOMPARE(bytesOf(listPath()), before);
        expectNothingSent();
        // A refusal does not stop the exchange timeout timer.
        QVERIFY(rig->main->Core().Exchange->TimeOut()->Enabled());
    }

    // In HEX mode the address field is taken as hex. One digit is padded, so "A" goes out as 0A.
    void hexAddressesOfTheWrite() {
        writeList({Header});
        Find<QCheckBox>(*rig->main, "CheckBoxHEXAdr")->setChecked(true);
        send("5", "1A");
        // The two sends queue up, and both frames are checked together in order.
        send("6", "A");
        QTRY_COMPARE(rig->wire(),
                     (QStringList{FrameText("1A3062581934000005"), FrameText("0A3062581934000006")}));
    }

    // A number given out must be a number some device got: "12C" in HEX mode is refused first.
    void threeDigitHexAddressLeavesTheListAsItWas() {
        // A three-digit hex address is refused as bad input before the list is written. No number
        // is recorded for a device that never received it.
        writeList({Header, ";", ";", ";"});
        const QByteArray before = bytesOf(listPath());
        Find<QCheckBox>(*rig->main, "CheckBoxHEXAdr")->setChecked(true);
        // The message differs from the decimal refusal above.
        send("5", "12C");
        QCOMPARE(rig->dialogs.messages(), QStringList{WriteMessage::BadInput});
        QCOMPARE(bytesOf(listPath()), before);
        expectNothingSent();
    }

    // The window cannot open the list for writing, so the write is refused with the serial error
    // and nothing goes out.
    void readOnlyListSendsNothing() {
        writeList({Header, ";", ";", ";"});
        const QByteArray before = bytesOf(listPath());
        // Removes every write permission bit.
        QFile::setPermissions(listPath(),
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // If the file still opens for writing, the process has superuser rights. The immutable
        // attribute is then the only way to block the write.
        if (QFile(listPath()).open(QIODevice::ReadWrite)) {
            // The superuser writes read-only files; an immutable one refuses him too.
            if (QProcess::execute("chattr", {"+i", listPath()}) != 0)
                QSKIP("cannot make the list read-only for this user");
            // Remembered so cleanup can lift the flag.
            immutableList = listPath();
        }
        send("1234567");
        QCOMPARE(rig->dialogs.messages(), QStringList{WriteMessage::SerialError});
        QCOMPARE(bytesOf(listPath()), before);
        expectNothingSent();
    }

    // Another holder of the list's lock file makes the window refuse the write. Once the lock is
    // released the same send goes through.
    void listInUseByAnotherStationIsRefused() {
        writeList({Header});
        // The lock file sits next to the list, with a .lock suffix.
        QLockFile other(listPath() + ".lock");
        QVERIFY(other.tryLock(0));
        send("5");
        QCOMPARE(rig->dialogs.messages(), QStringList{WriteMessage::SerialError});
        expectNothingSent();
        // Releasing the lock is enough, and a second send then succeeds.
        other.unlock();
        send("5");
        QTRY_COMPARE(rig->wire().size(), 1);
    }

    // Typing is filtered: a leading 0 is dropped, letters are ignored and at most eight digits go
    // in. A value above 24 bits turns the field the error colour, and a value that fits restores
    // the window colour.
    void serialFieldFiltersAndColours() {
        TAlignEdit* field = panel->EditSN;
        field->SetText("");
        field->setFocus();
        // A lone 0 is not accepted as the first digit.
        QTest::keyClicks(field, "0");
        QCOMPARE(field->Text(), QString());
        // The a is filtered out, and of the digits only the first eight are kept.
        QTest::keyClicks(field, "1677721a69");
        QCOMPARE(field->Text(), QString("16777216")); // the ninth digit does not go in
        // 16777216 is above 24 bits, so the field shows the error colour.
        QCOMPARE(field->Color(), ErrorColor());
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "5");
        // 16777215 is the largest 24-bit value.
        QCOMPARE(field->Text(), QString("16777215"));
        QCOMPARE(field->Color(), WindowColor());
        // Emptied, the field keeps the colour it had.
        field->SetColor(ErrorColor());
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // Emptying the field leaves its last colour unchanged.
        QCOMPARE(field->Color(), ErrorColor());
    }
};

QTEST_MAIN(SerialNumberWriteTest)
#include "serial_number_write_test.moc"
