/*
 * Handles the command library. Command files are opened into and saved from the panel's hidden
 * table, and an entry picked in the visible list fills the request fields. The editor dialog adds
 * a row or replaces one. Each change to the table goes through the panel's Rows and SetRows and is
 * followed by RefillCommandList, which leaves nothing selected. Opening and deleting then select
 * and load the first entry, or clear the fields. The control handlers run through guarded, which
 * hands what they raise to Guarded with this library's dialogs.
 */
#include "commands/ui/command_library.h"

#include "commands/command_file.h"
#include "commands/command_table_rules.h"
#include "commands/hex_data_file.h"
#include "commands/request_field_rules.h"
#include "commands/ui/command_panel.h"
#include "commands/ui/request_fields.h"
#include "commands/ui/tformaddcmd.h"
#include "link/shared_state.h"
#include "platform/dialogs.h"
#include "platform/handler_guard.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QToolButton>
#include <utility>

namespace {

// Rebuilt at each call, so the open dialog it shares with N4Click gets the command file filter
// every time.
FileDialogRequest commandFileDialog() {
    return {"*.tcf|*.tcf", "tcf", ".", ""};
}

FileDialogRequest hexDataFileDialog() {
    return {"*.txt|*.txt", "txt", ".", ""};
}

} // namespace

// Every control connection below wraps its handler here; the handlers themselves raise file and
// conversion errors when called directly.
template <typename Fn> void CommandLibrary::guarded(Fn&& handler) {
    Guarded(dialogs_, std::forward<Fn>(handler));
}

CommandLibrary::CommandLibrary(CommandPanel& panel, RequestFields& fields, SharedState& state,
                               Dialogs& dialogs, QWidget* window)
    : QObject(window), panel_(panel), fields_(fields), state_(state), dialogs_(dialogs), window_(window) {
    setObjectName("CommandLibrary");
    connect(panel_.btnCmdFile, &QToolButton::clicked, this,
            [this] { guarded([this] { btnCmdFileClick(); }); });
    connect(panel_.BtnSave, &QToolButton::clicked, this, [this] { guarded([this] { BtnSaveClick(); }); });
    connect(panel_.BtnAddCommand, &QToolButton::clicked, this,
            [this] { guarded([this] { BtnAddCommandClick(); }); });
    connect(panel_.BtnEdit, &QToolButton::clicked, this, [this] { guarded([this] { BtnEditClick(); }); });
    connect(panel_.BtnDel, &QToolButton::clicked, this, [this] { guarded([this] { BtnDelClick(); }); });

    // A new entry chosen by mouse or arrow key loads it; a click on the entry already chosen loads
    // it again, so the stored request can be taken back after the fields were changed by hand.
    connect(panel_.ListCommand, &QListWidget::itemSelectionChanged, this, [this] {
        // A cleared selection, or an entry with no table row, loads nothing; RefillCommandList and
        // SelectFirstEntry block this signal.
        if (!panel_.SelectedRow())
            return;
        // A mouse button still down means a press made this selection; an arrow key leaves the
        // flag false.
        selectedByPress_ = QGuiApplication::mouseButtons() != Qt::NoButton;
        guarded([this] { ListCommandClick(); });
    });
    // The list reports a press after the selection it made; each press decides its own click.
    connect(panel_.ListCommand, &QListWidget::itemPressed, this,
            [this] { clickLoads_ = !std::exchange(selectedByPress_, false); });
    // Press on a new entry: the selection loads it, the press sets clickLoads_ to false, and the
    // click does nothing. Press on the entry already chosen: there is no selection change, so the
    // press sets clickLoads_ to true and the click reloads the entry.
    connect(panel_.ListCommand, &QListWidget::itemClicked, this, [this] {
        if (std::exchange(clickLoads_, false))
            guarded([this] { ListCommandClick(); });
    });
}

void CommandLibrary::btnCmdFileClick() {
    // The open dialog is shared with the hex data files: the filter is set again every time.
    const QString chosen = dialogs_.openFile(commandFileDialog());
    if (chosen.isEmpty())
        return;
    // A file that fails to open keeps the old table and label, yet the list is still rebuilt and
    // its first entry loaded.
    if (const std::optional<OpenedCommandFile> opened = OpenCommandFile(chosen)) {
        state_.CommandFileName = opened->fileName;
        panel_.SetRows(opened->rows);
        panel_.ShowCommandFile(state_.CommandFileName);
    }
    panel_.RefillCommandList(BlankNames::Unnamed);
    loadFirstEntryOrClear();
}

void CommandLibrary::MM_cmdfileClick() {
    btnCmdFileClick();
}

void CommandLibrary::N5Click() {
    const QString chosen = dialogs_.saveFile(commandFileDialog());
    if (chosen.isEmpty())
        return;
    // Writes the hidden table's rows as they stand, whatever the list shows.
    SaveCommandRows(chosen, panel_.Rows());
    // Rebuilt with the default BlankNames::Named, which also drops the selection.
    panel_.RefillCommandList();
}

void CommandLibrary::BtnSaveClick() {
    N5Click();
}

void CommandLibrary::ListCommandClick() {
    const std::optional<int> row = panel_.SelectedRow();
    if (!row)
        return;
    const CommandRow command = panel_.Row(*row);
    // Converted first: a command that is not hex text leaves the fields and buttons as they were.
    const QString commandText =
        fields_.CheckBoxHEXCommand->isChecked() ? command.command : HexToDecimalText(command.command);
    fields_.ComboboxCommand->SetText(commandText);
    fields_.EditData->SetText(command.data);
    // Enabled here once an entry has been loaded into the fields.
    panel_.BtnEdit->setEnabled(true);
    panel_.BtnDel->setEnabled(true);
}

void CommandLibrary::loadFirstEntryOrClear() {
    // SelectFirstEntry blocks the selection signal, so the entry is loaded by this explicit call.
    if (panel_.SelectFirstEntry()) {
        ListCommandClick();
        return;
    }
    // An empty list clears both request fields so they show no stale command.
    fields_.ComboboxCommand->SetText("");
    fields_.EditData->SetText("");
}

void CommandLibrary::BtnAddCommandClick() {
    // Set before openEditor, which copies the mode into the editor's start and tests it again
    // after the dialog closes.
    CommandEditMode = "Add";
    // -1 means there is no row, so the start keeps its default empty row.
    openEditor(-1);
}

void CommandLibrary::MM_AddCommandClick() {
    BtnAddCommandClick();
}

void CommandLibrary::BtnEditClick() {
    const std::optional<int> row = panel_.SelectedRow();
    if (!row)
        return;
    CommandEditMode = "Edit";
    openEditor(*row);
}

void CommandLibrary::openEditor(int editedRow) {
    CommandEditorStart start;
    start.mode = CommandEditMode;
    start.commandField = fields_.ComboboxCommand->Text();
    start.commandHex = fields_.CheckBoxHEXCommand->isChecked();
    start.dataField = fields_.EditData->Text();
    if (editedRow >= 0)
        start.selectedRow = panel_.Row(editedRow);

    // Lives on the stack: exec blocks until Ok accepts or the dialog is rejected, and the form is
    // destroyed when openEditor returns.
    TFormAddCmd form(start, dialogs_, window_);
    // Placed at a fixed offset from the main window's position.
    form.move(window_->x() + 250, window_->y() + 200);
    if (form.exec() != QDialog::Accepted)
        return;
    if (CommandEditMode == u"Edit") {
        // Replaces the row the editor opened on; SetRow ignores a row outside the table.
        panel_.SetRow(editedRow, form.Typed());
    } else {
        CommandRows rows = panel_.Rows();
        // Works on a copy of all rows so AddCommandRow decides where the new one goes; SetRows
        // then replaces the whole table.
        AddCommandRow(rows, form.Typed());
        panel_.SetRows(rows);
    }
    panel_.RefillCommandList();
}

void CommandLibrary::BtnDelClick() {
    const std::optional<int> row = panel_.SelectedRow();
    if (!row)
        return;
    CommandRows rows = panel_.Rows();
    // If this removes the last row, SetRows stores EmptyCommandTable instead of leaving the table
    // without rows.
    DeleteCommandRow(rows, *row);
    panel_.SetRows(rows);
    panel_.RefillCommandList();
    loadFirstEntryOrClear();
}

void CommandLibrary::N4Click() {
    const QString chosen = dialogs_.openFile(hexDataFileDialog());
    if (chosen.isEmpty())
        return;
    const std::optional<QString> data = ReadHexDataFile(chosen);
    // A file in the wrong format only shows the message; the data field keeps its text.
    if (!data) {
        dialogs_.showMessage(HexDataTexts::WrongFormatMessage);
        return;
    }
    // Added behind what the field holds: a request can be put together from several files.
    fields_.EditData->SetText(fields_.EditData->Text() + *data);
}
