#pragma once
// The command library controls of the left panel: the file label, the visible command list,
// its buttons and the hidden table of commands.
#include "commands/command_file.h"
#include "commands/command_table_rules.h"

#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QTableWidget;
class QToolButton;

class CommandPanel : public QWidget {
    Q_OBJECT
public:
    explicit CommandPanel(QWidget* parent = nullptr);

    QLabel* lblFileComand;
    QListWidget* ListCommand;
    QToolButton* btnCmdFile;
    QToolButton* BtnSave;
    QToolButton* BtnAddCommand;
    QToolButton* BtnEdit;
    QToolButton* BtnDel;
    QTableWidget* ListFullCmd;

    // The table's rows in order, and replacing them all (no rows leaves the empty state).
    CommandRows Rows() const;
    void SetRows(const CommandRows& rows);
    // One row, counted from 0; an empty row outside the table.
    CommandRow Row(int row) const;
    void SetRow(int row, const CommandRow& fields);

    // Rebuilds the list from the table; no entry is selected afterwards.
    void RefillCommandList(BlankNames blankNames = BlankNames::Named);
    // The table row of the selected entry, counted from 0, or nothing when none is selected.
    std::optional<int> SelectedRow() const;
    // Selects the first entry without running the selection handler; false when the list is empty.
    bool SelectFirstEntry();
    // The file label: the shortened path, and the whole path as its hint.
    void ShowCommandFile(const QString& path);

private:
    // The table row each entry of the list stands for, counted from 0.
    std::vector<int> entryRows_;
};
