/*
 * Connects the answer panel and the poll button to the protocol operations. Decoded answers go to
 * the panel and the end of an answer enables its write buttons. Each send button's click runs its
 * handler through Guarded. Handlers read the address field's text and hex box together with the
 * panel's values, pass them to the poll, writes or serial-number write, and move keyboard focus to
 * the field each result names.
 */
#include "protocol/ui/protocol_handlers.h"

#include "link/shared_state.h"
#include "platform/handler_guard.h"
#include "platform/ui/talign_edit.h"
#include "platform/ui/tmymaskedit.h"
#include "protocol/answer_decoder.h"
#include "protocol/device_writes.h"
#include "protocol/poll.h"
#include "protocol/serial_number_write.h"
#include "protocol/ui/answer_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPushButton>

ProtocolHandlers::ProtocolHandlers(AnswerPanel& panel, QPushButton& pollButton, AddressControls address,
                                   ProtocolOperations operations, const SharedState& state, Dialogs& dialogs,
                                   QObject* parent)
    : QObject(parent), panel_(panel), pollButton_(pollButton), address_(std::move(address)),
      operations_(operations), state_(state), dialogs_(dialogs) {
    setObjectName("ProtocolHandlers");
    // Enter polls only when an address field was given.
    if (address_.editAdres)
        address_.editAdres->installEventFilter(this);
    connect(&operations_.decoder, &AnswerDecoder::decoded, this,
            [this](const DecodedAnswer& answer) { panel_.ShowAnswer(answer); });
    connect(&operations_.decoder, &AnswerDecoder::ended, this, [this] { panel_.ShowAnswerEnded(); });
    onClick(&pollButton, &ProtocolHandlers::BtnAdrSendClick);
    onClick(panel_.BtnAnsSend, &ProtocolHandlers::BtnAnsSendClick);
    onClick(panel_.BtnRegSend, &ProtocolHandlers::BtnRegSendClick);
    onClick(panel_.BtnTimeSend, &ProtocolHandlers::BtnTimeSendClick);
    onClick(panel_.BtnSNSend, &ProtocolHandlers::BtnSNSendClick);
}

void ProtocolHandlers::onClick(QPushButton* button, void (ProtocolHandlers::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { Guarded(dialogs_, [this, handler] { (this->*handler)(); }); });
}

bool ProtocolHandlers::eventFilter(QObject* watched, QEvent* event) {
    if (watched != address_.editAdres || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::KeypadModifier;
    if (!enter || others != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    // A held Enter polls once; the poll button greyed out while the line is busy polls not at all.
    if (!key->isAutoRepeat())
        pollButton_.click();
    // Enter is consumed either way, so the address field never handles it itself.
    return true;
}

AddressField ProtocolHandlers::addressField() const {
    // Address text and the hex box always travel together, so writes read the address with the
    // right base.
    return {address_.editAdres->Text(), address_.hexAdr->isChecked()};
}

void ProtocolHandlers::focus(WriteFocus field) {
    QWidget* widget = nullptr;
    switch (field) {
    case WriteFocus::None:
        break;
    case WriteFocus::Address:
        widget = address_.editAdres;
        break;
    case WriteFocus::NewAddress:
        widget = panel_.EditAnswerAdr;
        break;
    case WriteFocus::Time:
        widget = panel_.EditTime;
        break;
    case WriteFocus::Serial:
        widget = panel_.EditSN;
        break;
    }
    if (widget)
        widget->setFocus();
}

void ProtocolHandlers::BtnAdrSendClick() {
    // A refused Begin leaves the panel as it was; a missing address leaves it blank with no poll
    // started.
    if (!operations_.poll.Begin())
        return;
    panel_.Blank();
    const std::optional<QString> address = address_.readAddressHex();
    if (!address)
        return;
    // Only an odd-address start sends focus back to the address field.
    if (operations_.poll.Start(*address) == PollStart::OddAddress)
        focus(WriteFocus::Address);
}

void ProtocolHandlers::BtnAnsSendClick() {
    focus(operations_.writes
              .WriteAddressAndSpeed(addressField(), panel_.EditAnswerAdr->Text(),
                                    panel_.AnswerSpeed->currentIndex())
              .focus);
}

void ProtocolHandlers::BtnRegSendClick() {
    std::array<bool, 8> status{};
    std::array<bool, 8> control{};
    for (int i = 0; i < 8; ++i) {
        // Same order as the panel: index 0 is D7.
        status[i] = panel_.CheckRSD[i]->isChecked();
        control[i] = panel_.CheckRU[i]->isChecked();
    }
    focus(operations_.writes.WriteRegisters(addressField(), panel_.EditAnswerAdr->Text(), status, control)
              .focus);
}

void ProtocolHandlers::BtnTimeSendClick() {
    // Without a placed time field, an empty time text goes to the clock write.
    const QString time = panel_.EditTime ? panel_.EditTime->Text() : QString();
    focus(operations_.writes.WriteClockAndDate(addressField(), time, panel_.DateTimePicker1->date()).focus);
}

void ProtocolHandlers::BtnSNSendClick() {
    // The serial list file and model short name come from the shared state, which the latest
    // identified device sets.
    const SerialNumberRequest request{addressField(), panel_.EditSN->Text(), state_.SerialListFileName,
                                      state_.ModelShortName};
    focus(operations_.serialWrite.Write(request).focus);
}
