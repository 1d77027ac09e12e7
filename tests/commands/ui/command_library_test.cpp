// The command library in the real main window: command files through the open and save dialogs,
// the list and its selection, the command editor, deleting, and hex data files.
#include "find_control.h"
#include "main_rig.h"

#include "commands/command_edit_rules.h"
#include "commands/hex_data_file.h"
#include "commands/ui/command_library.h"
#include "commands/ui/command_panel.h"
#include "commands/ui/request_fields.h"
#include "commands/ui/tformaddcmd.h"
#include "link/shared_state.h"
#include "platform/cp1251_text.h"
#include "platform/ui/colors.h"
#include "platform/ui/talign_edit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Writes the bytes exactly as given, with no text encoding, and truncates any earlier content. A
// failed open stops the whole run, since the test cannot go on without the file.
void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

// An unreadable file yields a marker instead of empty bytes. Otherwise a missing file would pass a
// comparison against an empty save.
QByteArray readRaw(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The Qt Test runner calls init before each private slot and cleanup after it. Each test function
// therefore starts with a fresh main window, an initial table and no queued dialogs.
class CommandLibraryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;
    // Both pointers refer to widgets owned by the rig's main window and are valid only between
    // init and cleanup.
    CommandPanel* panel = nullptr;
    RequestFields* fields = nullptr;

    // Plain concatenation, so the name is passed without a leading separator.
    QString path(const QString& name) const { return rig->programDir() + name; }

    // Entries read as "<table row, from 1> <name>". Unnamed rows get no entry but still count,
    // which is how ";note" between A and C gives "1 A" and "3 C".
    QStringList listTexts() const {
        QStringList texts;
        for (int i = 0; i < panel->ListCommand->count(); ++i)
            texts << panel->ListCommand->item(i)->text();
        return texts;
    }
    // Fields are joined with ';' so that empty fields stay visible, as in ";note;".
    QStringList tableLines() const {
        QStringList lines;
        for (const CommandRow& row : panel->Rows())
            lines << row.name + ';' + row.command + ';' + row.data;
        return lines;
    }

    // The dialog is scripted, so the file name must be queued before the click that opens it.
    void openCommandFile(const QString& file, const QByteArray& bytes) {
        writeRaw(file, bytes);
        rig->dialogs.queueOpenFile(file);
        QTest::mouseClick(panel->btnCmdFile, Qt::LeftButton);
    }
    // Clicks the item's centre through the viewport so that selection goes through the same mouse
    // handling as a user's click.
    void clickEntry(int index) {
        QListWidgetItem* item = panel->ListCommand->item(index);
        QVERIFY(item);
        const QRect rect = panel->ListCommand->visualItemRect(item);
        QTest::mouseClick(panel->ListCommand->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Opens the editor with the trigger and runs the script while it is up; closes it with Cancel
    // when the script left it open.
    void withEditor(const std::function<void()>& trigger, const std::function<void(TFormAddCmd&)>& script) {
        // The trigger blocks in the editor's modal loop until the editor closes. The script
        // therefore runs from a zero-delay timer that fires inside that loop. Afterwards, ran
        // proves the timer fired, and the last check proves the editor was destroyed on closing.
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            auto* form = rig->main->findChild<TFormAddCmd*>();
            QVERIFY(form && form->isVisible() && form->isModal());
            script(*form);
            ran = true;
            if (form->isVisible())
                QTest::mouseClick(form->btnCancel, Qt::LeftButton);
        });
        trigger();
        QVERIFY(ran);
        QVERIFY(!rig->main->findChild<TFormAddCmd*>());
    }
    // Types all three editor fields and confirms with OK.
    void addCommand(const CommandRow& typed) {
        withEditor([this] { QTest::mouseClick(panel->BtnAddCommand, Qt::LeftButton); },
                   [&](TFormAddCmd& form) {
                       form.EditNameCommand->SetText(typed.name);
                       form.EditDataCommand->SetText(typed.command);
                       form.EditData->SetText(typed.data);
                       QTest::mouseClick(form.btnOk, Qt::LeftButton);
                   });
    }

private slots:
    // A fresh rig per test function, with the panel and request fields looked up by object name.
    void init() {
        rig = std::make_unique<MainRig>();
        panel = Find<CommandPanel>(*rig->main, "CommandPanel");
        fields = Find<RequestFields>(*rig->main, "RequestFields");
    }
    void cleanup() { rig.reset(); }

    // Editing starts disabled because nothing is loaded yet.
    void openListSelectEditAndDelete() {
        QVERIFY(!panel->BtnEdit->isEnabled());
        const QString file = path("rows.tcf");
        // A CRLF file whose second row has no name, so it stays out of the list.
        openCommandFile(file, "A;04;00010002\r\n;note\r\nC;2B;\r\n");

        // The open dialog's filter uses a "pattern|pattern" form, with "tcf" as the default
        // extension and "." as the starting folder.
        const ScriptedDialogs::Call& dialog = rig->dialogs.calls().front();
        QCOMPARE(dialog.kind, ScriptedDialogs::CallKind::OpenFile);
        QCOMPARE(dialog.request.filter, QString("*.tcf|*.tcf"));
        QCOMPARE(dialog.request.defaultExt, QString("tcf"));
        QCOMPARE(dialog.request.initialDir, QString("."));
        QCOMPARE(rig->main->Core().State.CommandFileName, file);
        QCOMPARE(panel->lblFileComand->toolTip(), file);
        // The label shows "... /" followed by a tail of the path, and the tooltip holds the full
        // path. mid(4) keeps the "/" so the tail matches the end of the path.
        QVERIFY(panel->lblFileComand->text().startsWith("... /"));
        QVERIFY(file.endsWith(panel->lblFileComand->text().mid(4)));

        // The first entry is loaded at once; the command shows in the field's decimal mode.
        QCOMPARE(listTexts(), (QStringList{"1 A", "3 C"}));
        // Stored "04" shows as 4 and "2B" as 43 because the command field is in decimal mode.
        QCOMPARE(panel->ListCommand->currentRow(), 0);
        QCOMPARE(fields->ComboboxCommand->Text(), QString("4"));
        QCOMPARE(fields->EditData->Text(), QString("00010002"));
        QVERIFY(panel->BtnEdit->isEnabled() && panel->BtnDel->isEnabled());

        clickEntry(1);
        QCOMPARE(fields->ComboboxCommand->Text(), QString("43"));
        QCOMPARE(fields->EditData->Text(), QString());
        // A click on the entry already chosen takes the stored request back.
        fields->ComboboxCommand->SetText("7");
        // The re-click reloads 43 over the typed 7.
        clickEntry(1);
        QCOMPARE(fields->ComboboxCommand->Text(), QString("43"));
        // Moving the selection with the keyboard loads the entry as well.
        QTest::keyClick(panel->ListCommand, Qt::Key_Up);
        QCOMPARE(fields->ComboboxCommand->Text(), QString("4"));
        clickEntry(1);

        // The editor opens with C's stored text in hex, as written in the file.
        withEditor([this] { QTest::mouseClick(panel->BtnEdit, Qt::LeftButton); },
                   [&](TFormAddCmd& form) {
                       QCOMPARE(form.EditNameCommand->Text(), QString("C"));
                       QCOMPARE(form.EditDataCommand->Text(), QString("2B"));
                       QCOMPARE(form.EditData->Text(), QString());
                       form.EditNameCommand->SetText("C2");
                       form.EditData->SetText("0102");
                       QTest::mouseClick(form.btnOk, Qt::LeftButton);
                   });
        // The library records which editor action ran last.
        QCOMPARE(Find<CommandLibrary>(*rig->main, "CommandLibrary")->CommandEditMode, QString("Edit"));
        // Only the third table row changes. The list keeps the table number and shows the new
        // name.
        QCOMPARE(tableLines(), (QStringList{"A;04;00010002", ";note;", "C2;2B;0102"}));
        QCOMPARE(listTexts(), (QStringList{"1 A", "3 C2"}));
        // The edit clears the selection and does not reload the request fields, which still hold
        // 43.
        QCOMPARE(panel->SelectedRow(), std::nullopt);
        QCOMPARE(fields->ComboboxCommand->Text(), QString("43"));

        // Nothing selected: both buttons stay enabled and do nothing.
        QVERIFY(panel->BtnEdit->isEnabled());
        // With no selection, Edit opens no editor and Delete removes no row.
        QTest::mouseClick(panel->BtnEdit, Qt::LeftButton);
        QTest::mouseClick(panel->BtnDel, Qt::LeftButton);
        QVERIFY(!rig->main->findChild<TFormAddCmd*>());
        QCOMPARE(tableLines().size(), 3);

        // Selects C2, which is table row 3.
        clickEntry(1);
        QTest::mouseClick(panel->BtnDel, Qt::LeftButton);
        QCOMPARE(tableLines(), (QStringList{"A;04;00010002", ";note;"}));
        QCOMPARE(listTexts(), QStringList{"1 A"});
        // After a delete, the first entry is selected and loaded again.
        QCOMPARE(panel->ListCommand->currentRow(), 0);
        QCOMPARE(fields->ComboboxCommand->Text(), QString("4"));
        QCOMPARE(fields->EditData->Text(), QString("00010002"));
        // Deleting shows no message box.
        QVERIFY(rig->dialogs.messages().isEmpty());

        // Deleting A leaves the unnamed row only: the list is empty, the fields are emptied.
        clickEntry(0);
        // The unnamed row survives because deleting acts on list entries only.
        QTest::mouseClick(panel->BtnDel, Qt::LeftButton);
        QCOMPARE(tableLines(), QStringList{";note;"});
        QCOMPARE(listTexts(), QStringList{});
        QCOMPARE(fields->ComboboxCommand->Text(), QString());
        QCOMPARE(fields->EditData->Text(), QString());
    }

    // "zz" cannot be converted in decimal mode. The first entry's load fails with an error box,
    // leaves the command field empty and keeps Edit disabled.
    void aCommandThatIsNotHexFailsOnlyInDecimalMode() {
        openCommandFile(path("bad.tcf"), "Bad;zz;0001\r\nGood;06;00010203\r\n");
        QCOMPARE(rig->dialogs.messages(), QStringList{"'$zz' is not a valid integer value"});
        QCOMPARE(fields->ComboboxCommand->Text(), QString());
        QVERIFY(!panel->BtnEdit->isEnabled());
        // One click, one error box.
        clickEntry(1);
        // Clearing after the click on Good counts only the boxes raised by the next click.
        rig->dialogs.clear();
        clickEntry(0);
        QCOMPARE(rig->dialogs.messages().size(), 1);
        QCOMPARE(fields->ComboboxCommand->Text(), QString("6"));
        QCOMPARE(fields->EditData->Text(), QString("00010203"));

        // Hex mode shows the stored text unconverted, so "zz" loads without an error.
        fields->CheckBoxHEXCommand->setChecked(true);
        clickEntry(1);
        clickEntry(0);
        QCOMPARE(fields->ComboboxCommand->Text(), QString("zz"));
        QCOMPARE(fields->EditData->Text(), QString("0001"));
        QVERIFY(panel->BtnEdit->isEnabled());
    }

    // A name of blanks only counts as unnamed, so its row gets no list entry.
    void openingWhatIsNotThereOrHoldsNothing() {
        openCommandFile(path("one.tcf"), "One;04;0001\r\n   ;04;0002\r\n");
        QCOMPARE(listTexts(), QStringList{"1 One"});
        const QString label = panel->lblFileComand->text();

        // A name the dialog accepts but no file: the table stays, the list is refilled and its first
        // entry loaded; the label keeps naming the file opened last.
        fields->ComboboxCommand->SetText("9");
        // The missing file raises no error box. The list is still rebuilt and its first entry
        // reloads, which overwrites the typed 9 with 4.
        rig->dialogs.queueOpenFile(path("absent.tcf"));
        QTest::mouseClick(panel->btnCmdFile, Qt::LeftButton);
        QVERIFY(rig->dialogs.messages().isEmpty());
        QCOMPARE(listTexts(), QStringList{"1 One"});
        QCOMPARE(fields->ComboboxCommand->Text(), QString("4"));
        QCOMPARE(panel->lblFileComand->text(), label);
        QCOMPARE(rig->main->Core().State.CommandFileName, path("one.tcf"));

        // Loading never touches the address field, as the last check shows.
        fields->EditAdres->SetText("17");
        // An empty file leaves a table of one blank row, so nothing is listed and the command and
        // data fields are emptied.
        openCommandFile(path("empty.tcf"), "");
        QCOMPARE(panel->ListFullCmd->rowCount(), 1);
        QCOMPARE(tableLines(), QStringList{";;"});
        QCOMPARE(listTexts(), QStringList{});
        QCOMPARE(fields->ComboboxCommand->Text(), QString());
        QCOMPARE(fields->EditData->Text(), QString());
        QCOMPARE(fields->EditAdres->Text(), QString("17"));

        // A name that cannot be read ends with the error box naming it; table, list and label stay.
        QDir(rig->programDir()).mkdir("folder.tcf");
        // A folder passes the dialog but cannot be read as a file.
        rig->dialogs.queueOpenFile(path("folder.tcf"));
        QTest::mouseClick(panel->btnCmdFile, Qt::LeftButton);
        QVERIFY(rig->dialogs.lastMessage().endsWith(path("folder.tcf")));
        QCOMPARE(tableLines(), QStringList{";;"});
        QCOMPARE(rig->main->Core().State.CommandFileName, path("empty.tcf"));
        QCOMPARE(panel->lblFileComand->toolTip(), path("empty.tcf"));

        // Cancelled: nothing happens.
        QTest::mouseClick(panel->btnCmdFile, Qt::LeftButton);
        // Nothing is queued this time, so the scripted dialog reports a cancel.
        QCOMPARE(rig->main->Core().State.CommandFileName, path("empty.tcf"));
    }

    void savingWritesTheTableAndKeepsTheLabel() {
        // Saving the table as it starts gives a file of no bytes.
        rig->dialogs.queueSaveFile(path("none.tcf"));
        // The initial blank table saves as zero bytes, and saving never sets the label.
        QTest::mouseClick(panel->BtnSave, Qt::LeftButton);
        QCOMPARE(rig->dialogs.calls().back().request.filter, QString("*.tcf|*.tcf"));
        QCOMPARE(rig->dialogs.calls().back().request.defaultExt, QString("tcf"));
        QCOMPARE(readRaw(path("none.tcf")), QByteArray());
        QVERIFY(panel->lblFileComand->text().isEmpty());

        // A Cyrillic name goes through open, save and open again byte for byte.
        const QByteArray original("\xD7\xF2\xE5\xED\xE8\xE5;04;00010002\r\n\r\n;note\r\na;b;c;d\r\n");
        // The blank line counts as row 2 on load, so "a" is listed as row 4.
        openCommandFile(path("ru.tcf"), original);
        QCOMPARE(listTexts(), (QStringList{"1 Чтение", "4 a"}));
        rig->dialogs.queueSaveFile(path("copy.tcf"));
        // The N5 menu action saves like the button. The saved file drops the blank line, pads
        // ";note" to three fields and cuts "a;b;c;d" to three.
        Find<QAction>(*rig->main, "N5")->trigger();
        QCOMPARE(readRaw(path("copy.tcf")),
                 QByteArray("\xD7\xF2\xE5\xED\xE8\xE5;04;00010002\r\n;note;\r\na;b;c\r\n"));
        // Saving under another name leaves the current file name and the label unchanged.
        QCOMPARE(panel->lblFileComand->toolTip(), path("ru.tcf"));
        QCOMPARE(rig->main->Core().State.CommandFileName, path("ru.tcf"));
        // Reopening and saving again must give the same bytes once the file is in saved form.
        openCommandFile(path("copy.tcf"), readRaw(path("copy.tcf")));
        rig->dialogs.queueSaveFile(path("copy2.tcf"));
        QTest::mouseClick(panel->BtnSave, Qt::LeftButton);
        QCOMPARE(readRaw(path("copy2.tcf")), readRaw(path("copy.tcf")));

        // A save that cannot be written names the file; the table and list stay.
        const QString nowhere = path("no/such/folder/x.tcf");
        // A path under folders that do not exist, so the write fails.
        rig->dialogs.queueSaveFile(nowhere);
        QTest::mouseClick(panel->BtnSave, Qt::LeftButton);
        QVERIFY2(rig->dialogs.lastMessage().endsWith(nowhere), qPrintable(rig->dialogs.lastMessage()));
        // "a" is row 3 now because copy.tcf, without the blank line, is the file loaded.
        QCOMPARE(listTexts(), (QStringList{"1 Чтение", "3 a"}));
    }

    void addingProposesTheComposedRequest() {
        // Decimal 43 in the main window's command field is proposed as 2B.
        QTest::keyClicks(fields->ComboboxCommand, "43");
        QTest::keyClicks(fields->EditData, "0001");
        withEditor([this] { QTest::mouseClick(panel->BtnAddCommand, Qt::LeftButton); },
                   [&](TFormAddCmd& form) {
                       QCOMPARE(form.windowTitle(), QString("Редактор команд"));
                       // The editor has a fixed size and opens at a fixed offset from the main
                       // window.
                       QCOMPARE(form.size(), QSize(552, 208));
                       QCOMPARE(form.pos(), rig->main->pos() + QPoint(250, 200));
                       QCOMPARE(form.EditNameCommand->Text(), CommandEditTexts::NewCommandName);
                       QCOMPARE(form.EditDataCommand->Text(), QString("2B"));
                       QCOMPARE(form.EditData->Text(), QString("0001"));
                       QTest::mouseClick(form.btnOk, Qt::LeftButton);
                   });
        QCOMPARE(Find<CommandLibrary>(*rig->main, "CommandLibrary")->CommandEditMode, QString("Add"));
        QCOMPARE(tableLines(), QStringList{"Новая команда;2B;0001"});
        QCOMPARE(listTexts(), QStringList{"1 Новая команда"});
        QCOMPARE(panel->SelectedRow(), std::nullopt);

        // Blanks in the name are kept both in the table and in the list.
        addCommand({"  Second  ", "06", "00010203"});
        QCOMPARE(listTexts(), (QStringList{"1 Новая команда", "2   Second  "}));

        // 300 becomes 12C, which OK refuses; the editor stays open with what it holds.
        fields->ComboboxCommand->SetText("300");
        // The MM_AddCommand menu action opens the same editor as the button.
        withEditor([this] { Find<QAction>(*rig->main, "MM_AddCommand")->trigger(); },
                   [&](TFormAddCmd& form) {
                       QCOMPARE(form.EditDataCommand->Text(), QString("12C"));
                       QTest::mouseClick(form.btnOk, Qt::LeftButton);
                       QVERIFY(form.isVisible());
                       // 12C has three characters, so OK refuses it with the odd-length message
                       // and keeps the editor open.
                       QCOMPARE(rig->dialogs.lastMessage(), CommandEditTexts::CommandOddMessage);
                       QCOMPARE(form.EditDataCommand->Text(), QString("12C"));
                   });
        // The refused add left the table at two rows.
        QCOMPARE(tableLines().size(), 2);

        // In hex mode the field's text is proposed as it stands; empty stays empty.
        fields->CheckBoxHEXCommand->setChecked(true);
        // Empty hex text is proposed as empty.
        fields->ComboboxCommand->SetText("");
        withEditor([this] { QTest::mouseClick(panel->BtnAddCommand, Qt::LeftButton); },
                   [&](TFormAddCmd& form) {
                       QCOMPARE(form.EditDataCommand->Text(), QString());
                       QTest::mouseClick(form.btnOk, Qt::LeftButton);
                       // The missing command is refused first. After that, a name holding the ';'
                       // field separator is refused.
                       QCOMPARE(rig->dialogs.lastMessage(), CommandEditTexts::CommandMissingMessage);
                       form.EditDataCommand->SetText("05");
                       form.EditNameCommand->SetText("a;b");
                       QTest::mouseClick(form.btnOk, Qt::LeftButton);
                       QCOMPARE(rig->dialogs.lastMessage(), CommandEditTexts::NameSeparatorMessage);
                   });
        QCOMPARE(tableLines().size(), 2);
    }

    // The unnamed first row is kept, and the new command is appended as table row 3.
    void addingKeepsAnUnnamedFirstRow() {
        openCommandFile(path("gap.tcf"), ";04;0001\r\nB;06;00010001\r\n");
        addCommand({"New", "04", "00"});
        QCOMPARE(tableLines(), (QStringList{";04;0001", "B;06;00010001", "New;04;00"}));
        QCOMPARE(listTexts(), (QStringList{"2 B", "3 New"}));
    }

    void editorKeysFocusAndButtons() {
        withEditor([this] { QTest::mouseClick(panel->BtnAddCommand, Qt::LeftButton); },
                   [&](TFormAddCmd& form) {
                       // The editor opens with focus on the name field.
                       QCOMPARE(form.focusWidget(), form.EditNameCommand);
                       // Name, command byte, Ok, Cancel, data, and round again.
                       QWidget* order[] = {form.EditDataCommand, form.btnOk, form.btnCancel, form.EditData,
                                           form.EditNameCommand};
                       // Each Tab from the focused widget must land on the next widget in this
                       // order.
                       for (QWidget* next : order) {
                           QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
                           QCOMPARE(form.focusWidget(), next);
                       }

                       // In "1g;a", 'g' and ';' are dropped and 'a' is upper-cased, which gives
                       // "1A". A third hex digit is let in but shows the error colour.
                       form.EditDataCommand->SetText("");
                       form.EditDataCommand->setFocus();
                       QTest::keyClicks(form.EditDataCommand, "1g;a");
                       QCOMPARE(form.EditDataCommand->Text(), QString("1A"));
                       QCOMPARE(form.EditDataCommand->Color(), WindowColor());
                       QTest::keyClicks(form.EditDataCommand, "b");
                       QCOMPARE(form.EditDataCommand->Color(), ErrorColor());
                       form.EditData->SetText("");
                       // 'x' and the blank are dropped and 'f' is upper-cased.
                       QTest::keyClicks(form.EditData, "0x1 2f");
                       QCOMPARE(form.EditData->Text(), QString("012F"));
                       QCOMPARE(form.EditData->Color(), WindowColor());

                       // Neither Enter nor Escape closes it, also with the focus on a button.
                       for (QWidget* target :
                            {static_cast<QWidget*>(form.EditData), static_cast<QWidget*>(form.btnOk)}) {
                           // Enter and Escape are tried on a field and on a button, and the editor
                           // must stay open.
                           target->setFocus();
                           QTest::keyClick(target, Qt::Key_Return);
                           QTest::keyClick(target, Qt::Key_Escape);
                           QVERIFY(form.isVisible());
                       }
                       QVERIFY(rig->dialogs.messages().isEmpty());
                       QTest::mouseClick(form.btnCancel, Qt::LeftButton);
                   });
        // Cancel leaves the initial single blank row.
        QCOMPARE(tableLines(), QStringList{";;"});
    }

    void hexDataFileIsAppendedToTheDataField() {
        // The first line, trimmed, is the format marker. Lines are trimmed, blank ones skipped and
        // the rest appended to "0102", while inner blanks are kept, as in "05 06".
        WriteFile(path("data.txt"), "  ;hex data file \r\n0304\r\n\r\n   \r\n 05 06\r\n07", false);
        fields->EditData->SetText("0102");
        rig->dialogs.queueOpenFile(path("data.txt"));
        Find<QAction>(*rig->main, "N4")->trigger();
        const ScriptedDialogs::Call& dialog = rig->dialogs.calls().back();
        QCOMPARE(dialog.request.filter, QString("*.txt|*.txt"));
        QCOMPARE(dialog.request.defaultExt, QString("txt"));
        QCOMPARE(dialog.request.initialDir, QString("."));
        QCOMPARE(fields->EditData->Text(), QString("0102030405 0607"));
        QVERIFY(rig->dialogs.messages().isEmpty());

        // The command file dialog sets its own filter again after it.
        rig->dialogs.queueOpenFile(path("x.tcf"));
        // The MM_cmdfile action opens the command file dialog, which restores its own filter.
        Find<QAction>(*rig->main, "MM_cmdfile")->trigger();
        QCOMPARE(rig->dialogs.calls().back().request.filter, QString("*.tcf|*.tcf"));

        fields->EditData->SetText("AA");
        // The marker is matched case-sensitively, so upper case is refused as a wrong format and
        // the data field stays as it was.
        WriteFile(path("caps.txt"), ";HEX DATA FILE\r\n0304\r\n", false);
        rig->dialogs.queueOpenFile(path("caps.txt"));
        Find<QAction>(*rig->main, "N4")->trigger();
        QCOMPARE(rig->dialogs.lastMessage(), HexDataTexts::WrongFormatMessage);
        QCOMPARE(fields->EditData->Text(), QString("AA"));

        rig->dialogs.clear();
        // A missing data file raises an error that names it and leaves the field untouched.
        rig->dialogs.queueOpenFile(path("missing.txt"));
        Find<QAction>(*rig->main, "N4")->trigger();
        QVERIFY(rig->dialogs.lastMessage().endsWith(path("missing.txt")));
        QCOMPARE(fields->EditData->Text(), QString("AA"));

        // Longer than Qt's default field limit of 32767 characters: nothing is cut.
        QString longData(100000, u'0');
        // Two 50000-character lines plus the existing "AA" give 100002 characters.
        WriteCp1251Lines(path("long.txt"), {";hex data file", longData.left(50000), longData.left(50000)});
        rig->dialogs.queueOpenFile(path("long.txt"));
        Find<QAction>(*rig->main, "N4")->trigger();
        QCOMPARE(fields->EditData->Text().size(), 100002);
    }
};

// Creates the application object, then runs each private slot with init and cleanup around it.
QTEST_MAIN(CommandLibraryTest)
#include "command_library_test.moc"
