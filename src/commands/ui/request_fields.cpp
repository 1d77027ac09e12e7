/*
 * Creates the manual request controls and wires their handlers. Each field filters keys through
 * FilterRequestKey while typing and is coloured by RequestTextAcceptable. Ticking a HEX box
 * rewrites that field's text in the other base, and the address field and spinner follow each
 * other. Data is always treated as hex, while the address and the command follow their boxes. The
 * send button checks the line and arms the answer time-out. It then lets BuildManualRequest
 * validate the texts, and either shows the refusal or passes the request to SendManualRequest.
 */
#include "commands/ui/request_fields.h"

#include "commands/manual_send.h"
#include "commands/request_field_rules.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/line_use.h"
#include "link/shared_state.h"
#include "platform/dialogs.h"
#include "platform/handler_guard.h"
#include "platform/ttimer.h"
#include "platform/ui/colors.h"
#include "platform/ui/talign_edit.h"
#include "platform/ui/edit_field.h"
#include "platform/ui/spinner.h"

#include <QCheckBox>
#include <QPushButton>
#include <utility>

namespace {

// Created with a parent, which owns the widget and deletes it.
template <typename Widget> Widget* makeNamed(QWidget* parent, const char* name) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QCheckBox* makeHexBox(QWidget* parent, const char* name) {
    auto* box = new QCheckBox(QStringLiteral("HEX"), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

// Runs a handler through Guarded with these fields' dialogs, as the key-up, toggle and send
// connections do.
template <typename Fn> void RequestFields::guarded(Fn&& handler) {
    Guarded(dialogs_, std::forward<Fn>(handler));
}

RequestFields::RequestFields(QWidget* addressParent, QWidget* fieldsParent, FrameSender& sender,
                               TTimer& timeOut, SharedState& state, Dialogs& dialogs, QObject* parent)
    : QObject(parent), EditAdres(makeNamed<TAlignEdit>(addressParent, "EditAdres")),
      CheckBoxHEXAdr(makeHexBox(addressParent, "CheckBoxHEXAdr")),
      UpDown1(makeNamed<Spinner>(addressParent, "UpDown1")),
      ComboboxCommand(makeNamed<TAlignEdit>(fieldsParent, "ComboboxCommand")),
      CheckBoxHEXCommand(makeHexBox(fieldsParent, "CheckBoxHEXCommand")),
      EditData(makeNamed<EditField>(fieldsParent, "EditData")),
      SpeedButton1(new QPushButton("Отправить", fieldsParent)), sender_(sender), timeOut_(timeOut),
      state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("RequestFields"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // Data letters are shown in upper case whatever case is typed.
    EditData->SetCharCase(EditCharCase::ecUpperCase);
    UpDown1->SetMin(0);
    // The spinner covers 0 to MaxRequestByte in steps of 1, starting at 0.
    UpDown1->SetMax(MaxRequestByte);
    UpDown1->SetIncrement(1);
    UpDown1->SetPosition(0);

    // Key-press filters, UpDown1Click and the data key-up run unguarded.
    EditAdres->OnKeyPress = [this](QChar& key) { EditAdres1KeyPress(key); };
    EditAdres->OnKeyUp = [this](int) { guarded([this] { EditAdres1KeyUp(); }); };
    UpDown1->OnClick = [this](bool) { UpDown1Click(); };
    // toggled, not clicked: the switch also runs when the program ticks the box.
    connect(CheckBoxHEXAdr, &QCheckBox::toggled, this,
            [this] { guarded([this] { CheckBoxHEXAdrClick(); }); });
    ComboboxCommand->OnKeyPress = [this](QChar& key) { ComboboxCommandKeyPress(key); };
    ComboboxCommand->OnKeyUp = [this](int) { guarded([this] { ComboboxCommandKeyUp(); }); };
    connect(CheckBoxHEXCommand, &QCheckBox::toggled, this,
            [this] { guarded([this] { CheckBoxHEXCommandClick(); }); });
    EditData->OnKeyPress = [this](QChar& key) { EditDataKeyPress(key); };
    EditData->OnKeyUp = [this](int) { EditDataKeyUp(); };
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { guarded([this] { SpeedButton1Click(); }); });

    // The colour follows the text however it got there: typed, switched between bases, taken from
    // the command list or a data file.
    const auto acceptableColor = [](RequestField field, const QCheckBox* hexBox) {
        return [field, hexBox](const QString& text) -> std::optional<QColor> {
            // A null box, as passed for the data field, means the text is always judged as hex.
            const bool hex = hexBox == nullptr || hexBox->isChecked();
            return RequestTextAcceptable(field, hex, text) ? WindowColor() : ErrorColor();
        };
    };
    EditAdres->SetColorRule(acceptableColor(RequestField::Address, CheckBoxHEXAdr));
    ComboboxCommand->SetColorRule(acceptableColor(RequestField::Command, CheckBoxHEXCommand));
    EditData->SetColorRule(acceptableColor(RequestField::Data, nullptr));
}

void RequestFields::EditAdres1KeyPress(QChar& key) {
    // The key is replaced by what FilterRequestKey returns for this field, base and current text.
    key = FilterRequestKey(RequestField::Address, CheckBoxHEXAdr->isChecked(), EditAdres->Text(), key);
}

void RequestFields::EditAdres1KeyUp() {
    const QString text = EditAdres->Text();
    const bool hex = CheckBoxHEXAdr->isChecked();
    const bool acceptable = RequestTextAcceptable(RequestField::Address, hex, text);
    EditAdres->ApplyColorRule();
    // An empty or unacceptable text is only coloured; the spinner keeps its position.
    if (text.isEmpty() || !acceptable)
        return;
    // The spinner keeps to its range: a decimal address above 255 puts it at 255.
    UpDown1->SetPosition(hex ? HexStrToInt(text) : StrToInt(text));
    // A lone decimal 0 can only be the start of a hex address (00, 0A, ...): switch to hex.
    if (!hex && IsLoneZero(text))
        CheckBoxHEXAdr->setChecked(true);
}

void RequestFields::UpDown1Click() {
    // An empty field resets the spinner first, so the text written is 0 whatever the click did.
    if (EditAdres->Text().isEmpty())
        UpDown1->SetPosition(0);
    const int position = UpDown1->Position();
    // In decimal, position 10 writes "10"; with the box ticked, HexByte(10) is written.
    EditAdres->SetText(CheckBoxHEXAdr->isChecked() ? HexByte(position) : QString::number(position));
}

void RequestFields::switchBase(EditField* edit, QCheckBox* hexBox) {
    const QString text = edit->Text();
    // An empty field has nothing to convert and stays empty.
    if (text.isEmpty())
        return;
    // toggled has already changed the box: ticked means the text was decimal and becomes hex,
    // unticked the reverse.
    edit->SetText(hexBox->isChecked() ? DecimalToHexText(text) : HexToDecimalText(text));
}

void RequestFields::CheckBoxHEXAdrClick() {
    switchBase(EditAdres, CheckBoxHEXAdr);
}

void RequestFields::ComboboxCommandKeyPress(QChar& key) {
    key = FilterRequestKey(RequestField::Command, CheckBoxHEXCommand->isChecked(), ComboboxCommand->Text(),
                           key);
}

void RequestFields::ComboboxCommandKeyUp() {
    ComboboxCommand->ApplyColorRule();
}

void RequestFields::CheckBoxHEXCommandClick() {
    switchBase(ComboboxCommand, CheckBoxHEXCommand);
}

void RequestFields::EditDataKeyPress(QChar& key) {
    // Data keys are always filtered as hex, whatever either HEX box shows.
    key = FilterRequestKey(RequestField::Data, true, EditData->Text(), key);
}

void RequestFields::EditDataKeyUp() {
    EditData->ApplyColorRule();
}

std::optional<QString> RequestFields::readByteHex(const EditField* edit, const QCheckBox* hexBox,
                                                   const QString& tooBigMessage) {
    // RequestByteHex gives nothing for a decimal value that is too big, and raises for text that
    // is not a number.
    const std::optional<QString> byte = RequestByteHex(edit->Text(), hexBox->isChecked());
    // The message is shown here, so a caller only has to stop.
    if (!byte)
        dialogs_.showMessage(tooBigMessage);
    return byte;
}

std::optional<QString> RequestFields::ReadAddressHex() {
    return readByteHex(EditAdres, CheckBoxHEXAdr, ManualRequestTexts::AddressTooBigMessage);
}

std::optional<QString> RequestFields::ReadCommandHex() {
    return readByteHex(ComboboxCommand, CheckBoxHEXCommand, ManualRequestTexts::CommandTooBigMessage);
}

void RequestFields::SpeedButton1Click() {
    // A refusing line ends the press before the time-out is armed.
    if (sender_.Line().Refuse())
        return;
    // Armed before any check: a refused press still ends in the time-out handling.
    timeOut_.SetEnabled(true);
    const std::variant<ManualRequest, ManualRequestRefusal> request =
        BuildManualRequest({EditAdres->Text(), CheckBoxHEXAdr->isChecked(), ComboboxCommand->Text(),
                            CheckBoxHEXCommand->isChecked(), EditData->Text()});
    if (const auto* refusal = std::get_if<ManualRequestRefusal>(&request)) {
        dialogs_.showMessage(refusal->message);
        // Focus goes back to the field at fault; a refusal for any other field leaves the focus
        // where it is.
        if (refusal->focus == RequestField::Address)
            EditAdres->setFocus();
        else if (refusal->focus == RequestField::Command)
            ComboboxCommand->setFocus();
        return;
    }
    SendManualRequest(sender_, state_, std::get<ManualRequest>(request));
}
