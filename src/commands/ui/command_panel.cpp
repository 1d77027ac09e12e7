/*
 * Builds the command library panel and keeps two views of the commands in step. The hidden
 * three-column table holds every row as name, command and data. The visible list shows entries
 * made from the table by CommandListEntries, and entryRows_ maps each list position back to its
 * table row. RefillCommandList has to run after each table change for the list and that mapping to
 * match again. Refilling and selecting the first entry block the list's signals, so no selection
 * handler sees them.
 */
#include "commands/ui/command_panel.h"

#include "commands/command_file_label_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes an icon-only 25×25 tool button with a 16×16 standard icon; the hint becomes its tooltip.
QToolButton* smallButton(QWidget* parent, const char* name, const QString& hint,
                         QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    // The icon comes from the parent's style, so parent must not be null.
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize({16, 16});
    button->setFixedSize(25, 25);
    return button;
}

} // namespace

CommandPanel::CommandPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("CommandPanel");
    lblFileComand = new QLabel(this);
    lblFileComand->setObjectName("lblFileComand");
    ListCommand = new QListWidget(this);
    ListCommand->setObjectName("ListCommand");
    // Entries of one line each: the list need not measure every entry of a long command file.
    ListCommand->setUniformItemSizes(true);

    btnCmdFile = smallButton(this, "btnCmdFile", "Открыть файл команд", QStyle::SP_DialogOpenButton);
    BtnSave = smallButton(this, "BtnSave", "Сохранить команды в файл", QStyle::SP_DialogSaveButton);
    BtnAddCommand =
        smallButton(this, "BtnAddCommand", "Добавитькоманду в список", QStyle::SP_FileDialogNewFolder);
    BtnEdit =
        smallButton(this, "BtnEdit", "Редактировать выделенную уоманду", QStyle::SP_FileDialogDetailedView);
    BtnDel = smallButton(this, "BtnDel", "Удалить выделенную команду", QStyle::SP_TrashIcon);

    // The whole table, named and unnamed rows; never without a row.
    ListFullCmd = new QTableWidget(1, 3, this);
    ListFullCmd->setObjectName("ListFullCmd");
    // Hidden: the table only stores rows and is never shown.
    ListFullCmd->hide();

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {btnCmdFile, BtnSave, BtnAddCommand, BtnEdit, BtnDel})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(lblFileComand);
    // Stretch factor 1 gives the list all spare height above the buttons.
    column->addWidget(ListCommand, 1);
    column->addLayout(buttons);
}

namespace {

QString cell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    // A cell that was never set has no item and reads as empty text.
    return item ? item->text() : QString();
}

} // namespace

CommandRows CommandPanel::Rows() const {
    // Sized first and then filled by index, one CommandRow per table row.
    CommandRows rows(ListFullCmd->rowCount());
    for (int r = 0; r < ListFullCmd->rowCount(); ++r)
        rows[r] = Row(r);
    return rows;
}

void CommandPanel::SetRows(const CommandRows& rows) {
    // An empty vector is replaced by EmptyCommandTable, so the table keeps at least one row.
    const CommandRows& kept = rows.empty() ? EmptyCommandTable() : rows;
    // clearContents deletes the old items before the row count changes.
    ListFullCmd->clearContents();
    ListFullCmd->setRowCount(int(kept.size()));
    for (int r = 0; r < int(kept.size()); ++r)
        SetRow(r, kept[r]);
}

CommandRow CommandPanel::Row(int row) const {
    return {cell(ListFullCmd, row, 0), cell(ListFullCmd, row, 1), cell(ListFullCmd, row, 2)};
}

void CommandPanel::SetRow(int row, const CommandRow& fields) {
    // A row outside the table is ignored rather than growing the table.
    if (row < 0 || row >= ListFullCmd->rowCount())
        return;
    // The table takes ownership of each new item and deletes the item it replaces.
    ListFullCmd->setItem(row, 0, new QTableWidgetItem(fields.name));
    ListFullCmd->setItem(row, 1, new QTableWidgetItem(fields.command));
    ListFullCmd->setItem(row, 2, new QTableWidgetItem(fields.data));
}

void CommandPanel::RefillCommandList(BlankNames blankNames) {
    // Emptying and refilling is not a choice of the user: no selection handler runs.
    const QSignalBlocker blocker(ListCommand);
    ListCommand->clear();
    entryRows_.clear();
    QStringList texts;
    for (const CommandListEntry& entry : CommandListEntries(Rows(), blankNames)) {
        texts << entry.text;
        // Pushed in step with texts, so list position i stands for table row entryRows_[i].
        entryRows_.push_back(entry.row);
    }
    ListCommand->addItems(texts);
    // Nothing is current or selected afterwards, so SelectedRow returns nothing until the user
    // picks an entry.
    ListCommand->setCurrentRow(-1);
    ListCommand->clearSelection();
}

std::optional<int> CommandPanel::SelectedRow() const {
    const QList<QListWidgetItem*> selected = ListCommand->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const int entry = ListCommand->row(selected.front());
    // A list position outside the mapping also yields nothing.
    if (entry < 0 || entry >= int(entryRows_.size()))
        return std::nullopt;
    return entryRows_[entry];
}

bool CommandPanel::SelectFirstEntry() {
    if (ListCommand->count() == 0)
        return false;
    const QSignalBlocker blocker(ListCommand);
    // With signals blocked, the caller must load the entry itself.
    ListCommand->setCurrentRow(0);
    return true;
}

void CommandPanel::ShowCommandFile(const QString& path) {
    // The label shows CommandFileLabel's form of the path, and its tooltip shows the path
    // unchanged.
    lblFileComand->setText(CommandFileLabel(path));
    lblFileComand->setToolTip(path);
}
