/*
 * Checks the answer panel's fields and the request address, then sends the panel's write frames.
 * These are a new address and speed (function 06, register 0001), the status and control
 * registers, or the clock (70) followed by the date (71). Each button handler returns at once if
 * the line refuses use and otherwise arms the time-out. The first check that fails shows its
 * message and focuses its field. The constructor also hooks up the new-address field's key filter
 * and colour feedback and the 100 ms pause timer.
 */
#include "protocol/answer_writes.h"

#include "link/exchange.h"
#include "link/frame.h"
#include "link/line_use.h"
#include "platform/ui/colors.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/ui/talign_edit.h"
#include "platform/ui/tmymaskedit.h"
#include "platform/ttimer.h"
#include "protocol/ui/answer_panel.h"
#include "protocol/device_writes.h"
#include "protocol/write_messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>

AnswerWrites::AnswerWrites(AnswerPanel& panel, FrameSender& sender, TTimer& timeOut, TTimer& pause100,
                           Dialogs& dialogs, TAlignEdit* editAdres, QCheckBox* hexAdr)
    : panel_(panel), sender_(sender), timeOut_(timeOut), pause100_(pause100), dialogs_(dialogs),
      editAdres_(editAdres), hexAdr_(hexAdr) {
    // These hooks capture this, so the panel field and the pause timer must not call them after
    // this object is gone.
    panel_.EditAnswerAdr->OnKeyPress = [this](QChar& key) { EditAnswerAdr1KeyPress(key); };
    panel_.EditAnswerAdr->OnKeyUp = [this](int) { EditAnswerAdr1KeyUp(); };
    pause100_.OnTimer = [this] { Pause100Timer(); };
}

bool AnswerWrites::hexAddress() const {
    return hexAdr_->isChecked();
}

void AnswerWrites::refuse(const QString& message, QWidget* focus) {
    dialogs_.showMessage(message);
    if (focus)
        focus->setFocus();
}

bool AnswerWrites::refusedAsTooLarge() {
    // In HEX mode no decimal limit applies; in decimal mode 300 is refused and 255 passes.
    if (hexAddress() || StrToInt(editAdres_->Text()) <= MaxBusAddress)
        return false;
    refuse(WriteMessage::CheckAddress, editAdres_);
    return true;
}

bool AnswerWrites::refusedAsNoByte(const QString& address) {
    // An odd digit count cannot be split into bytes: "ABC" is refused, "0ABC" passes.
    if (address.size() % 2 == 0)
        return false;
    refuse(WriteMessage::BadInput, editAdres_);
    return true;
}

void AnswerWrites::BtnAnsSendClick() {
    if (sender_.Line().Refuse())
        return;
    // Armed before any check: a refused click still closes the port one window later.
    timeOut_.SetEnabled(true);
    if (editAdres_->Text().isEmpty())
        return refuse(WriteMessage::AddressEmpty, editAdres_);
    const QString newAddressField = panel_.EditAnswerAdr->Text();
    if (newAddressField.isEmpty())
        return refuse(WriteMessage::NewAddressEmpty, panel_.EditAnswerAdr);
    // In decimal mode the address must be 1..MaxBusAddress and the new address at most
    // MaxBusAddress; HEX mode skips these checks.
    if (!hexAddress()) {
        if (StrToInt(editAdres_->Text()) == 0)
            return refuse(WriteMessage::AddressZero, editAdres_);
        if (refusedAsTooLarge())
            return;
        if (StrToInt(newAddressField) > MaxBusAddress)
            return refuse(WriteMessage::CheckNewAddress, panel_.EditAnswerAdr);
    }
    const QString address = DeviceAddressText(editAdres_->Text(), hexAddress());
    if (refusedAsNoByte(address))
        return;
    const QString newAddress = HexByte(StrToInt(newAddressField));
    const int speedItem = panel_.AnswerSpeed->currentIndex();
    // -1 means no speed is selected in the combo box.
    if (speedItem < 0)
        return refuse(WriteMessage::BadSpeed, nullptr);
    const QString speedCode = SpeedCodeText(speedItem);
    // Only in HEX mode does a new address of 256 or more (three hex digits) get this far.
    if ((newAddress.size() + speedCode.size()) % 2 != 0)
        return refuse(WriteMessage::BadAddressSpeed, nullptr);
    // The data is register 0001 followed by the new address byte and the speed code.
    sender_.SendFrame(address, QStringLiteral("06"), QStringLiteral("0001") + newAddress + speedCode);
}

void AnswerWrites::BtnRegSendClick() {
    if (sender_.Line().Refuse())
        return;
    timeOut_.SetEnabled(true);
    std::array<bool, 8> status{};
    std::array<bool, 8> control{};
    for (int i = 0; i < 8; ++i) {
        status[i] = panel_.CheckRSD[i]->isChecked();
        control[i] = panel_.CheckRU[i]->isChecked();
    }
    // The new-address field is only checked here, not sent.
    const QString answerAddress = panel_.EditAnswerAdr->Text();
    if (answerAddress.isEmpty())
        return refuse(WriteMessage::AnswerAddressEmpty, panel_.EditAnswerAdr);
    const int answerValue = StrToInt(answerAddress);
    if (answerValue == 0)
        return refuse(WriteMessage::AnswerAddressZero, panel_.EditAnswerAdr);
    if (answerValue > MaxBusAddress)
        return refuse(WriteMessage::BadAnswerAddress, nullptr);
    if (editAdres_->Text().isEmpty())
        return refuse(WriteMessage::AddressFieldEmpty, editAdres_);
    if (refusedAsTooLarge())
        return;
    const QString address = DeviceAddressText(editAdres_->Text(), hexAddress());
    if (refusedAsNoByte(address))
        return;
    // Each register's eight check boxes are packed into one byte by RegisterByte.
    sender_.SendFrame(address, QStringLiteral("06"),
                      RegisterWriteData(RegisterByte(status), RegisterByte(control)));
}

void AnswerWrites::BtnTimeSendClick() {
    if (sender_.Line().Refuse())
        return;
    timeOut_.SetEnabled(true);
    if (editAdres_->Text().isEmpty())
        return refuse(WriteMessage::AddressEmpty, editAdres_);
    if (!hexAddress()) {
        if (StrToInt(editAdres_->Text()) == 0)
            return refuse(WriteMessage::AddressZero, editAdres_);
        if (refusedAsTooLarge())
            return;
    }
    // With no time field an empty text is checked, and a refusal then focuses nothing because
    // refuse skips a null widget.
    const std::optional<QTime> time = TimeToWrite(panel_.EditTime ? panel_.EditTime->Text() : QString());
    if (!time)
        return refuse(WriteMessage::BadTime, panel_.EditTime);
    const QString address = DeviceAddressText(editAdres_->Text(), hexAddress());
    if (refusedAsNoByte(address))
        return;
    // Clock and date are one write: nothing else may send between its two frames.
    const LineHold hold(sender_.Line(), LineUser::Write);
    // The hold lasts until the method returns, across the pause and the date frame.
    sender_.SendFrame(address, QStringLiteral("70"), ClockWriteData(*time));

    // The window stays responsive during the pause; an answer to the clock write is taken in now.
    pause100_.SetEnabled(true);
    // Waits here while still dispatching events, until Pause100Timer switches the timer off.
    while (pause100_.Enabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // Sent whatever became of the first frame: no answer is awaited between them. Nothing goes out
    // once the window has closed during the pause.
    sender_.SendFrame(address, QStringLiteral("71"), DateWriteData(panel_.DateTimePicker1->date()));
}

void AnswerWrites::Pause100Timer() {
    pause100_.SetEnabled(false);
    // Handles pending events once more before the waiting loop sees the timer off and sends the
    // date frame.
    ProcessMessages();
}

void AnswerWrites::EditAnswerAdr1KeyPress(QChar& key) {
    // The filter may replace the key, judging it against the field's text before the key goes in.
    key = FilterNewAddressKey(panel_.EditAnswerAdr->Text(), key);
}

void AnswerWrites::EditAnswerAdr1KeyUp() {
    TAlignEdit* field = panel_.EditAnswerAdr;
    // Recoloured on each key release: window colour while the text is an acceptable new address,
    // error colour otherwise.
    field->SetColor(NewAddressAcceptable(field->Text()) ? WindowColor() : ErrorColor());
}
