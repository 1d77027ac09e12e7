#pragma once
// The command editor: a name, a command byte and data for a command to add or to replace the
// selected one. It checks what OK may store; the command library stores it.
#include "commands/command_file.h"

#include <QDialog>

class Dialogs;
class QLabel;
class QPushButton;
class EditField;

// What the editor starts from: CommandEditMode "Add" or "Edit", the main window's command field
// with its HEX box and its data field (for Add), and the selected entry's row (for Edit).
struct CommandEditorStart {
    QString mode;
    QString commandField;
    bool commandHex = false;
    QString dataField;
    CommandRow selectedRow;
};

class TFormAddCmd : public QDialog {
    Q_OBJECT
public:
    static const QString Caption;

    TFormAddCmd(const CommandEditorStart& start, Dialogs& dialogs, QWidget* parent = nullptr);

    QLabel* Label1;
    EditField* EditNameCommand;
    QLabel* Label2;
    EditField* EditDataCommand;
    QLabel* Label3;
    EditField* EditData;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The three fields as typed.
    CommandRow Typed() const;

    void FormActivate();
    void EditDataCommandKeyPress(QChar& key);
    void EditDataCommandKeyUp();
    void EditDataKeyPress(QChar& key);
    void EditDataKeyUp();
    void btnOkClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CommandEditorStart start_;
    Dialogs& dialogs_;
    bool activated_ = false;
};
