/*
 * Command editor dialog with a name, a command byte and data. The fields are filled once on first
 * show from a CommandEditorStart: a proposal from the main window's fields for Add, or the
 * selected row for Edit. The command byte and data fields take only hex keys through
 * FilterRequestKey and are recoloured after each key. Enter and Escape are swallowed, so the
 * dialog ends by Ok, by Cancel or by the title bar's close button. Ok accepts only when
 * CommandEditRefusal returns nothing, and the caller reads Typed once exec returns Accepted.
 */
#include "commands/ui/tformaddcmd.h"

#include "commands/command_edit_rules.h"
#include "commands/request_field_rules.h"
#include "platform/dialogs.h"
#include "platform/handler_guard.h"
#include "platform/ui/colors.h"
#include "platform/ui/edit_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The window title set in the constructor.
const QString TFormAddCmd::Caption = "Редактор команд";

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

EditField* makeEdit(QWidget* parent, const char* name) {
    auto* edit = new EditField(parent);
    edit->setObjectName(name);
    return edit;
}

// Neither button takes Enter: a command is stored by a deliberate click only.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // QPushButton is auto-default inside a dialog, so both flags are switched off.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFixedSize(75, 25);
    return button;
}

void showAcceptable(EditField* edit) {
    // The command byte and the data are both checked by the data rules, always as hex.
    edit->SetColor(RequestTextAcceptable(RequestField::Data, true, edit->Text()) ? WindowColor()
                                                                                 : ErrorColor());
}

} // namespace

TFormAddCmd::TFormAddCmd(const CommandEditorStart& start, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), start_(start), dialogs_(dialogs) {
    setObjectName("FormAddCmd");
    setWindowTitle(Caption);
    setModal(true);
    setFixedSize(552, 208);
    // A fixed-size dialog with title and close button only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Label1 = makeLabel(this, "Label1", "Команда (описание)");
    EditNameCommand = makeEdit(this, "EditNameCommand");
    Label2 = makeLabel(this, "Label2", "Байт команды (hex)");
    EditDataCommand = makeEdit(this, "EditDataCommand");
    EditDataCommand->setFixedWidth(121);
    Label3 = makeLabel(this, "Label3", "Данные (hex)");
    EditData = makeEdit(this, "EditData");
    btnOk = makeButton(this, "btnOk", "Ok");
    btnCancel = makeButton(this, "btnCancel", "Отмена");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    column->addWidget(Label1);
    column->addWidget(EditNameCommand);
    column->addSpacing(6);
    column->addWidget(Label2);
    column->addWidget(EditDataCommand);
    column->addSpacing(6);
    column->addWidget(Label3);
    column->addWidget(EditData);
    column->addStretch();
    column->addLayout(buttons);

    // Name, command byte, Ok, Cancel, then the data.
    setTabOrder(EditNameCommand, EditDataCommand);
    // Completes the tab chain set up here.
    setTabOrder(EditDataCommand, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, EditData);

    EditDataCommand->OnKeyPress = [this](QChar& key) { EditDataCommandKeyPress(key); };
    EditDataCommand->OnKeyUp = [this](int) { EditDataCommandKeyUp(); };
    EditData->OnKeyPress = [this](QChar& key) { EditDataKeyPress(key); };
    EditData->OnKeyUp = [this](int) { EditDataKeyUp(); };
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

CommandRow TFormAddCmd::Typed() const {
    // The order name, command, data matches the panel table's columns.
    return {EditNameCommand->Text(), EditDataCommand->Text(), EditData->Text()};
}

void TFormAddCmd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show fills the fields, so hiding and showing again keeps what was typed.
    if (!activated_) {
        activated_ = true;
        FormActivate();
        // Focus is set after filling, on the name.
        EditNameCommand->setFocus();
    }
}

void TFormAddCmd::keyPressEvent(QKeyEvent* event) {
    // The dialog's own Escape (reject) and Enter (default button) are switched off.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepted so the key goes no further, neither to QDialog's handling nor to the parent.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFormAddCmd::FormActivate() {
    // Cleared first, so anything the guarded block fails to set stays empty.
    EditNameCommand->SetText("");
    EditDataCommand->SetText("");
    EditData->SetText("");
    if (start_.mode == u"Add") {
        EditNameCommand->SetText(CommandEditTexts::NewCommandName);
        // If ProposedCommandByte raises, the guard shows the error: the name stays filled while
        // the command byte and the data stay empty.
        Guarded(dialogs_, [this] {
            EditDataCommand->SetText(ProposedCommandByte(start_.commandField, start_.commandHex));
            EditData->SetText(start_.dataField);
        });
    } else {
        // Edit shows the stored row unchanged.
        EditNameCommand->SetText(start_.selectedRow.name);
        EditDataCommand->SetText(start_.selectedRow.command);
        EditData->SetText(start_.selectedRow.data);
    }
}

void TFormAddCmd::EditDataCommandKeyPress(QChar& key) {
    // The command byte is filtered by the data field's rules, as hex.
    key = FilterRequestKey(RequestField::Data, true, EditDataCommand->Text(), key);
}

void TFormAddCmd::EditDataCommandKeyUp() {
    showAcceptable(EditDataCommand);
}

void TFormAddCmd::EditDataKeyPress(QChar& key) {
    key = FilterRequestKey(RequestField::Data, true, EditData->Text(), key);
}

void TFormAddCmd::EditDataKeyUp() {
    showAcceptable(EditData);
}

void TFormAddCmd::btnOkClick() {
    // A refusal is shown and the dialog stays open with the fields as typed.
    if (const std::optional<QString> refusal = CommandEditRefusal(Typed())) {
        dialogs_.showMessage(*refusal);
        return;
    }
    accept();
}

void TFormAddCmd::btnCancelClick() {
    // exec then returns Rejected, and the library stores nothing.
    reject();
}
