/*
 * Drives the request fields (address with hex box and spinner, command with hex box, data, send
 * button) the way a user would, through QTest key and mouse events in a shown window. Each test
 * builds a fresh Rig, whose RecordingSender, SharedState and ScriptedDialogs catch what the fields
 * send, the flags they set and the messages they show. Typing tests check the filtered text, the
 * error or window colour, the hex box and the spinner after each key release. Send tests check the
 * validation order and messages, the frame that goes out, and the last-read start and count left
 * in the shared state.
 */
#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "link/line_use.h"
#include "link/shared_state.h"
#include "menu_actions.h"
#include "platform/errors.h"
#include "platform/ttimer.h"
#include "platform/ui/colors.h"
#include "recording_sender.h"
#include "scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// The exact dialog texts that send_data and readAddressHexForOtherCallers compare against
// ScriptedDialogs::messages(), so they must match the fields' texts character for character.
const QString AddressTooBig = "Адрес не может превышать 255(DEC)!";
const QString CommandTooBig = "Команда не может быть больше 255(DEC)!";
const QString OddLength = "Некорректный ввод данных!";
const QString AddressEmpty = "Поле Адрес пусто!";
const QString CommandEmpty = "Поле Команда пусто!";

// The fields in a window of their own, with the parents the main window gives them.
struct Rig {
    // grp1 and panel1 are children of window, so they are deleted with it; window is declared
    // first, so it exists before these initializers take its address.
    Rig() : grp1(new QWidget(&window)), panel1(new QWidget(&window)) {
        // The fields get their two parents from here, and widgetsCarryTheirNames checks that each
        // widget ends up under the right one.
        fields = std::make_unique<RequestFields>(grp1, panel1, sender, timeOut, state, dialogs);
        auto* addressRow = new QHBoxLayout(grp1);
        for (QWidget* w :
             std::initializer_list<QWidget*>{fields->EditAdres, fields->CheckBoxHEXAdr, fields->UpDown1})
            addressRow->addWidget(w);
        auto* fieldsColumn = new QVBoxLayout(panel1);
        for (QWidget* w : std::initializer_list<QWidget*>{fields->ComboboxCommand, fields->CheckBoxHEXCommand,
                                                          fields->EditData, fields->SpeedButton1})
            fieldsColumn->addWidget(w);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(grp1);
        column->addWidget(panel1);
        // The window must be shown and active for the focus checks in emptyFieldGetsTheFocus and
        // for key events to reach the edits.
        window.show();
        window.activateWindow();
    }

    // Clicks the button as a user would, so the whole send path behind the button runs.
    void send() { QTest::mouseClick(fields->SpeedButton1, Qt::LeftButton); }

    QWidget window;
    QWidget* grp1;
    QWidget* panel1;
    RecordingSender sender;
    // send() expects this timer to be enabled after every click, whether or not a frame went out.
    TTimer timeOut{nullptr, 2000, false};
    SharedState state;
    ScriptedDialogs dialogs;
    // Declared last, so the fields are built after, and destroyed before, the sender, timer, state
    // and dialogs they are given.
    std::unique_ptr<RequestFields> fields;
};

} // namespace

class RequestFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void widgetsCarryTheirNames() {
        Rig rig;
        // Other tests find the edits by these object names, so a renamed widget breaks them too.
        for (const char* name : {"EditAdres", "CheckBoxHEXAdr", "UpDown1", "ComboboxCommand",
                                 "CheckBoxHEXCommand", "EditData", "SpeedButton1"})
            QVERIFY2(rig.window.findChild<QWidget*>(name), name);
        for (QWidget* w : std::initializer_list<QWidget*>{rig.fields->EditAdres, rig.fields->CheckBoxHEXAdr,
                                                          rig.fields->UpDown1})
            QCOMPARE(w->parentWidget(), rig.grp1);
        for (QWidget* w :
             std::initializer_list<QWidget*>{rig.fields->ComboboxCommand, rig.fields->CheckBoxHEXCommand,
                                             rig.fields->EditData, rig.fields->SpeedButton1})
            QCOMPARE(w->parentWidget(), rig.panel1);
        QCOMPARE(rig.fields->SpeedButton1->text(), QString("Отправить"));
        QCOMPARE(rig.fields->CheckBoxHEXAdr->text(), QString("HEX"));
        QCOMPARE(rig.fields->EditAdres->alignment(), Qt::AlignCenter);
        QCOMPARE(rig.fields->ComboboxCommand->alignment(), Qt::AlignCenter);
    }

    // Typed keys go through the filter; the release after each key sets the colour and, for the
    // address, the spinner and the switch to hex.
    void typing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("errorColour");
        QTest::addColumn<bool>("hexAfter");
        QTest::addColumn<int>("spinner");
        // A lone 0 in a decimal address is taken as the start of a hex value: the field shows 00
        // and the hex box gets ticked.
        QTest::newRow("decimal 0 turns into hex 00") << "EditAdres" << false << "0"
                                                     << "00" << false << true << 0;
        // An address above 255 keeps the window colour while the spinner stops at 255; the value
        // itself is only refused at send time, with AddressTooBig.
        QTest::newRow("decimal 300 keeps the window colour") << "EditAdres" << false << "300"
                                                             << "300" << false << false << 255;
        // The x is dropped by the filter, so 2x5 reads 25 and the spinner follows it.
        QTest::newRow("decimal address of three digits") << "EditAdres" << false << "2x5"
                                                         << "25" << false << false << 25;
        QTest::newRow("decimal address stops at three") << "EditAdres" << false << "1234"
                                                        << "123" << false << false << 123;
        // A single hex digit is shown in the error colour and leaves the spinner at 0.
        QTest::newRow("one hex digit") << "EditAdres" << true << "1"
                                       << "1" << true << true << 0;
        // A hex address takes at most two digits, so c is dropped; AB is 10*16+11 = 171, which
        // lands in the spinner.
        QTest::newRow("hex letters in upper case") << "EditAdres" << true << "abc"
                                                   << "AB" << false << true << 171;
        // Unlike the address, a decimal command above 255 is already shown in the error colour
        // while typing.
        QTest::newRow("decimal command 300") << "ComboboxCommand" << false << "300"
                                             << "300" << true << false << 0;
        // In a decimal command a leading 0 is not kept, so 043 reads 43 and the hex box stays
        // unticked.
        QTest::newRow("decimal command without leading 0") << "ComboboxCommand" << false << "043"
                                                           << "43" << false << false << 0;
        QTest::newRow("hex command") << "ComboboxCommand" << true << "2b"
                                     << "2B" << false << true << 0;
        // Data takes hex digits only: g and h are dropped, leaving the whole byte 01.
        QTest::newRow("data of whole bytes") << "EditData" << false << "0g1h"
                                             << "01" << false << false << 0;
        // Data of an odd number of digits is upper-cased but shown in the error colour.
        QTest::newRow("data of an odd length") << "EditData" << false << "abc"
                                               << "ABC" << true << false << 0;
    }
    void typing() {
        QFETCH(QString, field);
        QFETCH(bool, hex);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(bool, errorColour);
        QFETCH(bool, hexAfter);
        QFETCH(int, spinner);
        Rig rig;
        // The field is looked up by object name, so one table can cover the address, command and
        // data edits.
        auto* edit = rig.window.findChild<EditField*>(field);
        // The data rows use the address box; with hex false it must stay unticked, which shows
        // that data typing does not touch it.
        QCheckBox* box =
            field == "ComboboxCommand" ? rig.fields->CheckBoxHEXCommand : rig.fields->CheckBoxHEXAdr;
        // The mode is set before typing so the filter judges every key in that mode.
        box->setChecked(hex);
        // keyClicks sends a press and a release for each character, and the release is what
        // updates the colour, spinner and hex box.
        QTest::keyClicks(edit, keys);
        QCOMPARE(edit->Text(), text);
        QCOMPARE(edit->Color(), errorColour ? ErrorColor() : WindowColor());
        QCOMPARE(box->isChecked(), hexAfter);
        QCOMPARE(rig.fields->UpDown1->Position(), spinner);
        // Typing alone never brings up a dialog, whatever the row.
        QVERIFY(rig.dialogs.messages().isEmpty());
    }

    // Text the program puts in (a command picked from the list, a data file, the spinner) is
    // judged as typed text is.
    void colourFollowsTextSetByTheProgram() {
        Rig rig;
        // Three digits of data is an odd length, so the error colour applies just as it does when
        // typed.
        rig.fields->EditData->SetText("ABC");
        QCOMPARE(rig.fields->EditData->Color(), ErrorColor());
        rig.fields->EditData->SetText("ABCD");
        QCOMPARE(rig.fields->EditData->Color(), WindowColor());
        // The box is set explicitly, so the check does not depend on its starting state.
        rig.fields->CheckBoxHEXCommand->setChecked(false);
        rig.fields->ComboboxCommand->SetText("300");
        QCOMPARE(rig.fields->ComboboxCommand->Color(), ErrorColor());
        rig.fields->CheckBoxHEXAdr->setChecked(true);
        rig.fields->EditAdres->SetText("1");
        QCOMPARE(rig.fields->EditAdres->Color(), ErrorColor());
        // UpDown1Click copies the spinner position into the address; in hex mode 9 becomes the
        // two-digit 09, which clears the error colour set by the lone digit before.
        rig.fields->UpDown1->SetPosition(9);
        rig.fields->UpDown1Click();
        QCOMPARE(rig.fields->EditAdres->Text(), QString("09"));
        QCOMPARE(rig.fields->EditAdres->Color(), WindowColor());
    }

    void backspaceToALoneZeroSwitchesToHex() {
        Rig rig;
        TAlignEdit* edit = rig.fields->EditAdres;
        // Home then Right puts the cursor after the 1, so Backspace deletes it and leaves a lone
        // 0, which turns into hex 00.
        QTest::keyClicks(edit, "10");
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Right);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->Text(), QString("00"));
        QVERIFY(rig.fields->CheckBoxHEXAdr->isChecked());

        // Back in decimal mode the lone 0 gives way to the next key, which deletes it.
        rig.fields->CheckBoxHEXAdr->setChecked(false);
        // Unticking converts hex 00 back to decimal 0.
        QCOMPARE(edit->Text(), QString("0"));
        QTest::keyClick(edit, Qt::Key_7);
        // The key deletes the lone 0 instead of being inserted, so the field is empty afterwards.
        QCOMPARE(edit->Text(), QString());
        QTest::keyClicks(edit, "75");
        // From an empty field, digits go in normally and the box stays unticked.
        QCOMPARE(edit->Text(), QString("75"));
        QVERIFY(!rig.fields->CheckBoxHEXAdr->isChecked());
    }

    void spinnerStep_data() {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("text");
        // An empty field stepped up reads 0, not 1.
        QTest::newRow("empty decimal field") << false << "" << true << "0";
        QTest::newRow("empty hex field") << true << "" << true << "00";
        // Hex steps keep two upper-case digits: 09 up is 0A.
        QTest::newRow("hex step up") << true << "09" << true << "0A";
        QTest::newRow("decimal step down") << false << "100" << false << "99";
    }
    void spinnerStep() {
        QFETCH(bool, hex);
        QFETCH(QString, typed);
        QFETCH(bool, up);
        QFETCH(QString, text);
        Rig rig;
        rig.fields->CheckBoxHEXAdr->setChecked(hex);
        QTest::keyClicks(rig.fields->EditAdres, typed);
        QToolButton* arrow = up ? rig.fields->UpDown1->UpButton() : rig.fields->UpDown1->DownButton();
        QTest::mouseClick(arrow, Qt::LeftButton);
        QCOMPARE(rig.fields->EditAdres->Text(), text);
        // Stepping never changes the mode, even when it yields a lone decimal 0 that typing would
        // have turned into hex.
        QCOMPARE(rig.fields->CheckBoxHEXAdr->isChecked(), hex);
    }

    // The boxes convert also when the program ticks them; a text that is not a number ends in
    // the error box and stays as it was.
    void modeSwitchConverts() {
        Rig rig;
        TAlignEdit* address = rig.fields->EditAdres;
        // In decimal, 300 is typed as is; ticking the box converts it to 12C, three hex digits
        // with no clamping to 255.
        QTest::keyClicks(address, "300");
        rig.fields->CheckBoxHEXAdr->setChecked(true);
        QCOMPARE(address->Text(), QString("12C"));
        rig.fields->CheckBoxHEXAdr->setChecked(false);
        QCOMPARE(address->Text(), QString("300"));

        TAlignEdit* command = rig.fields->ComboboxCommand;
        QTest::keyClicks(command, "7");
        // A user's click converts like setChecked does, and a single hex digit is padded: 7
        // becomes 07.
        rig.fields->CheckBoxHEXCommand->click();
        QCOMPARE(command->Text(), QString("07"));
        command->SetText("0A");
        rig.fields->CheckBoxHEXCommand->setChecked(false);
        // Hex 0A is 10 in decimal.
        QCOMPARE(command->Text(), QString("10"));
        QVERIFY(rig.dialogs.messages().isEmpty());

        rig.fields->CheckBoxHEXCommand->setChecked(true);
        command->SetText("ZZ");
        rig.fields->CheckBoxHEXCommand->setChecked(false);
        // Text that is not a number is left unchanged and reported; the message quotes it with a
        // leading $.
        QCOMPARE(command->Text(), QString("ZZ"));
        QCOMPARE(rig.dialogs.messages(), QStringList{"'$ZZ' is not a valid integer value"});
    }

    void send_data() {
        QTest::addColumn<bool>("addressHex");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("commandHex");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("frame");
        QTest::addColumn<QString>("readStart");
        QTest::addColumn<QString>("readCount");

        const QStringList none;
        // The length check runs before the empty check. Decimal fields go into the frame as two
        // hex digits, so "" + "04" + "0" gives 3 digits, which is odd; OddLength is shown even
        // though the address is empty.
        QTest::newRow("parity before emptiness") << false << "" << false << "4"
                                                 << "0" << OddLength << none << ""
                                                 << "";
        // "" + "04" + "00" is 4 digits, so the length check passes and the empty address is
        // reported.
        QTest::newRow("empty address") << false << "" << false << "4"
                                       << "00" << AddressEmpty << none << ""
                                       << "";
        QTest::newRow("empty command") << false << "1" << false << ""
                                       << "" << CommandEmpty << none << ""
                                       << "";
        // A hex address goes in as typed: "1" + "04" + "0001" is 7 digits, which is odd and
        // refused.
        QTest::newRow("hex address is not padded") << true << "1" << true << "04"
                                                   << "0001" << OddLength << none << ""
                                                   << "";
        // Range is checked on the decimal value: 256 is refused, while 255 in the row below goes
        // out as FF.
        QTest::newRow("decimal address 256") << false << "256" << false << "4"
                                             << "" << AddressTooBig << none << ""
                                             << "";
        QTest::newRow("decimal command 256") << false << "1" << false << "256"
                                             << "" << CommandTooBig << none << ""
                                             << "";
        // Hex text is not padded in the frame either: address 1 and command 4 go out as "1" and
        // "4", 2 digits in all.
        QTest::newRow("one-byte frame") << true << "1" << true << "4"
                                        << ""
                                        << "" << QStringList{"1", "4", ""} << ""
                                        << "";
        // With command 04 the data is split into a start and a count: 00010002 gives start 0001
        // and count 0002.
        QTest::newRow("decimal 255 and 4") << false << "255" << false << "4"
                                           << "00010002"
                                           << "" << QStringList{"FF", "04", "00010002"} << "0001"
                                           << "0002";
        // Only two digits follow the start, so the count is left empty.
        QTest::newRow("register read without count") << true << "01" << true << "04"
                                                     << "000100"
                                                     << "" << QStringList{"01", "04", "000100"} << "0001"
                                                     << "";
        // Data shorter than four digits becomes the start as a whole.
        QTest::newRow("short register read") << true << "01" << true << "04"
                                             << "00"
                                             << "" << QStringList{"01", "04", "00"} << "00"
                                             << "";
        // Command 06 is not a read, so both last-read fields are cleared.
        QTest::newRow("write clears the read") << false << "7" << true << "06"
                                               << "00010203"
                                               << "" << QStringList{"07", "06", "00010203"} << ""
                                               << "";
    }
    void send() {
        QFETCH(bool, addressHex);
        QFETCH(QString, address);
        QFETCH(bool, commandHex);
        QFETCH(QString, command);
        QFETCH(QString, data);
        QFETCH(QString, message);
        QFETCH(QStringList, frame);
        QFETCH(QString, readStart);
        QFETCH(QString, readCount);
        Rig rig;
        // Marker values that make any change to the last read, and the keeping of the chain flag,
        // visible.
        rig.state.LastReadStart = "FFFF";
        rig.state.LastReadCount = "EEEE";
        rig.state.ChainIdentRequest = true;
        rig.fields->CheckBoxHEXAdr->setChecked(addressHex);
        rig.fields->CheckBoxHEXCommand->setChecked(commandHex);
        QTest::keyClicks(rig.fields->EditAdres, address);
        QTest::keyClicks(rig.fields->ComboboxCommand, command);
        QTest::keyClicks(rig.fields->EditData, data);
        // The address text must survive typing unchanged, so each row's frame comes from exactly
        // the text given.
        QCOMPARE(rig.fields->EditAdres->Text(), address);

        rig.send();

        // These hold for every row, sent or refused: the timer runs, the button stays enabled, the
        // data stays, and with command 04 neither identification flag changes.
        QVERIFY(rig.timeOut.Enabled());
        QVERIFY(rig.fields->SpeedButton1->isEnabled());
        QCOMPARE(rig.fields->EditData->Text(), data);
        QCOMPARE(rig.state.AwaitingIdent, false);
        QCOMPARE(rig.state.ChainIdentRequest, true);
        // A refused request sends nothing and leaves the last read as it was.
        if (!message.isEmpty()) {
            QCOMPARE(rig.dialogs.messages(), QStringList{message});
            QVERIFY(rig.sender.frames.empty());
            QCOMPARE(rig.state.LastReadStart, QString("FFFF"));
            QCOMPARE(rig.state.LastReadCount, QString("EEEE"));
            return;
        }
        QVERIFY(rig.dialogs.messages().isEmpty());
        QCOMPARE(rig.sender.frames, (std::vector<SentFrame>{{frame[0], frame[1], frame[2]}}));
        QCOMPARE(rig.state.LastReadStart, readStart);
        QCOMPARE(rig.state.LastReadCount, readCount);
    }

    void emptyFieldGetsTheFocus_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("focus");
        QTest::newRow("address") << ""
                                 << "EditAdres";
        QTest::newRow("command") << "5"
                                 << "ComboboxCommand";
    }
    void emptyFieldGetsTheFocus() {
        QFETCH(QString, address);
        QFETCH(QString, focus);
        Rig rig;
        // Focus can only move inside an active window.
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        // Focus starts on the button, so a move to the empty field can be observed.
        rig.fields->SpeedButton1->setFocus();
        QTest::keyClicks(rig.fields->EditAdres, address);
        rig.send();
        // QTRY_COMPARE retries while events are processed, in case the focus arrives after the
        // click has returned.
        QTRY_COMPARE(QApplication::focusWidget(), rig.window.findChild<QWidget*>(focus));
    }

    void identificationRequestSetsItsFlags_data() {
        QTest::addColumn<bool>("commandHex");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("identification");
        // Decimal 43 goes out as 2B, the code that sets the identification flags.
        QTest::newRow("decimal 43") << false << "43"
                                    << "2B" << true;
        QTest::newRow("hex 2B") << true << "2B"
                                << "2B" << true;
        // Text put in by the program is not upper-cased, and lower-case 2b goes out as it is
        // without being taken for identification.
        QTest::newRow("lower case from the command list") << true << "2b"
                                                          << "2b" << false;
    }
    void identificationRequestSetsItsFlags() {
        QFETCH(bool, commandHex);
        QFETCH(QString, command);
        QFETCH(QString, function);
        QFETCH(bool, identification);
        Rig rig;
        rig.state.ChainIdentRequest = true;
        QTest::keyClicks(rig.fields->EditAdres, "5");
        rig.fields->CheckBoxHEXCommand->setChecked(commandHex);
        // The command list puts its text in as it is.
        rig.fields->ComboboxCommand->SetText(command);
        rig.send();
        QCOMPARE(rig.sender.frames, (std::vector<SentFrame>{{"05", function, ""}}));
        // Only an identification request sets AwaitingIdent and clears ChainIdentRequest.
        QCOMPARE(rig.state.AwaitingIdent, identification);
        QCOMPARE(rig.state.ChainIdentRequest, !identification);
    }

    void failedSendSetsNoFlags_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("port cannot be opened") << "The port cannot be opened";
        QTest::newRow("frame refused by the exchange") << "";
    }
    void failedSendSetsNoFlags() {
        QFETCH(QString, failure);
        Rig rig;
        // A non-empty failure text makes the sender report that error; an empty one makes it
        // refuse the frame without a message.
        rig.sender.failure = failure;
        rig.sender.refuse = failure.isEmpty();
        rig.state.ChainIdentRequest = true;
        QTest::keyClicks(rig.fields->EditAdres, "1");
        QTest::keyClicks(rig.fields->ComboboxCommand, "43");
        rig.send();
        if (!failure.isEmpty()) {
            QCOMPARE(rig.dialogs.messages(), QStringList{failure});
            // The failure is shown as an error dialog, not a plain message.
            QCOMPARE(rig.dialogs.calls().front().kind, ScriptedDialogs::CallKind::Error);
        }
        // Nothing went out, so no identification answer is awaited.
        QCOMPARE(rig.state.AwaitingIdent, false);
        // Whichever way the send fails, the button stays enabled for another try.
        QCOMPARE(rig.state.ChainIdentRequest, true);
        QVERIFY(rig.fields->SpeedButton1->isEnabled());
    }

    void readAddressHexForOtherCallers() {
        Rig rig;
        // An empty address gives an empty string, not nullopt.
        QCOMPARE(rig.fields->ReadAddressHex(), std::optional<QString>(""));
        QTest::keyClicks(rig.fields->EditAdres, "26");
        // Decimal 26 is returned as hex 1A.
        QCOMPARE(rig.fields->ReadAddressHex(), std::optional<QString>("1A"));
        rig.fields->CheckBoxHEXAdr->setChecked(true);
        rig.fields->EditAdres->SetText("A");
        // A hex address is returned as typed, with no padding.
        QCOMPARE(rig.fields->ReadAddressHex(), std::optional<QString>("A"));
        rig.fields->CheckBoxHEXAdr->setChecked(false);
        rig.fields->EditAdres->SetText("999");
        // An address above 255 gives nullopt and shows AddressTooBig.
        QCOMPARE(rig.fields->ReadAddressHex(), std::nullopt);
        QCOMPARE(rig.dialogs.messages(), QStringList{AddressTooBig});
    }

    void clipboardKeysEditThroughTheFilter() {
        Rig rig;
        // Each edit must handle select-all, copy, cut and paste through its own key filter.
        for (EditField* edit : std::initializer_list<EditField*>{
                 rig.fields->EditAdres, rig.fields->ComboboxCommand, rig.fields->EditData}) {
            QTest::keyClicks(edit, "12");
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
            QCOMPARE(edit->Text(), QString());
            // The cut emptied the field, and the copy and cut both left 12 on the clipboard.
            QCOMPARE(QApplication::clipboard()->text(), QString("12"));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->Text(), QString("12"));
        }
    }

    void contextMenuPasteIsTakenWholeOrNotAtAll_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal address") << "EditAdres"
                                         << " 123\n"
                                         << "123";
        QTest::newRow("decimal address with letters") << "EditAdres"
                                                      << "1a2b34"
                                                      << "";
        QTest::newRow("decimal command with a prefix") << "ComboboxCommand"
                                                       << "0x12"
                                                       << "";
        QTest::newRow("data") << "EditData"
                              << "deadbeef"
                              << "DEADBEEF";
        QTest::newRow("data with blanks") << "EditData"
                                          << "de ad\tbe-ef"
                                          << "";
    }
    void contextMenuPasteIsTakenWholeOrNotAtAll() {
        QFETCH(QString, field);
        QFETCH(QString, clipboard);
        QFETCH(QString, text);
        Rig rig;
        auto* edit = rig.window.findChild<EditField*>(field);
        QApplication::clipboard()->setText(clipboard);
        // The menu is owned here and deleted when the test ends.
        std::unique_ptr<QMenu> menu(edit->CreateContextMenu());
        QAction* paste = PasteAction(menu.get());
        // The test stops here if the menu has no paste action.
        QVERIFY(paste);
        paste->trigger();
        QCOMPARE(edit->Text(), text);
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the clipboard need.
QTEST_MAIN(RequestFieldsTest)
#include "request_fields_test.moc"
