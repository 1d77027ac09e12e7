#include "protocol/device_writes.h"

#include "link/exchange.h"
#include "link/frame.h"
#include "link/function_codes.h"
#include "link/line_use.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/ttimer.h"
#include "protocol/device_write_rules.h"
#include "protocol/write_messages.h"

#include <QCoreApplication>

DeviceWrites::DeviceWrites(FrameSender& sender, TTimer& timeOut, TTimer& pause100, Dialogs& dialogs)
    : sender_(sender), timeOut_(timeOut), pause100_(pause100), dialogs_(dialogs) {
    pause100_.OnTimer = [this] { Pause100Timer(); };
}

WriteResult DeviceWrites::refuse(const QString& message, WriteFocus focus) {
    dialogs_.showMessage(message);
    return {false, focus};
}

bool DeviceWrites::refusedAsTooLarge(const AddressField& address) {
    if (address.hex || StrToInt(address.text) <= MaxBusAddress)
        return false;
    refuse(WriteMessage::CheckAddress, WriteFocus::Address);
    return true;
}

WriteResult DeviceWrites::WriteAddressAndSpeed(const AddressField& address, const QString& newAddressField,
                                               int speedItem) {
    if (sender_.Line().Refuse())
        return {};
    // Armed before any check: a refused click still closes the port one window later.
    timeOut_.SetEnabled(true);
    if (address.text.isEmpty())
        return refuse(WriteMessage::AddressEmpty, WriteFocus::Address);
    if (newAddressField.isEmpty())
        return refuse(WriteMessage::NewAddressEmpty, WriteFocus::NewAddress);
    if (!address.hex) {
        if (StrToInt(address.text) == 0)
            return refuse(WriteMessage::AddressZero, WriteFocus::Address);
        if (refusedAsTooLarge(address))
            return {false, WriteFocus::Address};
        if (StrToInt(newAddressField) > MaxBusAddress)
            return refuse(WriteMessage::CheckNewAddress, WriteFocus::NewAddress);
    }
    const QString device = DeviceAddressText(address.text, address.hex);
    // An address that is no whole number of bytes ("12C" in HEX mode) is refused as the poll
    // refuses it, before anything is sent.
    if (device.size() % 2 != 0)
        return refuse(WriteMessage::BadInput, WriteFocus::Address);
    const QString newAddress = HexByte(StrToInt(newAddressField));
    if (speedItem < 0)
        return refuse(WriteMessage::BadSpeed, WriteFocus::None);
    const QString speedCode = SpeedCodeText(speedItem);
    // Only in HEX mode does a new address of 256 or more (three hex digits) get this far.
    if ((newAddress.size() + speedCode.size()) % 2 != 0)
        return refuse(WriteMessage::BadAddressSpeed, WriteFocus::None);
    return {sender_.SendFrame(device, Fn::Text(Fn::WriteRegister),
                              QStringLiteral("0001") + newAddress + speedCode)};
}

WriteResult DeviceWrites::WriteRegisters(const AddressField& address, const QString& answerAddress,
                                         const std::array<bool, 8>& status,
                                         const std::array<bool, 8>& control) {
    if (sender_.Line().Refuse())
        return {};
    timeOut_.SetEnabled(true);
    // The new-address field is only checked here, not sent.
    if (answerAddress.isEmpty())
        return refuse(WriteMessage::AnswerAddressEmpty, WriteFocus::NewAddress);
    const int answerValue = StrToInt(answerAddress);
    if (answerValue == 0)
        return refuse(WriteMessage::AnswerAddressZero, WriteFocus::NewAddress);
    if (answerValue > MaxBusAddress)
        return refuse(WriteMessage::BadAnswerAddress, WriteFocus::None);
    if (address.text.isEmpty())
        return refuse(WriteMessage::AddressFieldEmpty, WriteFocus::Address);
    if (refusedAsTooLarge(address))
        return {false, WriteFocus::Address};
    const QString device = DeviceAddressText(address.text, address.hex);
    if (device.size() % 2 != 0)
        return refuse(WriteMessage::BadInput, WriteFocus::Address);
    return {sender_.SendFrame(device, Fn::Text(Fn::WriteRegister),
                              RegisterWriteData(RegisterByte(status), RegisterByte(control)))};
}

WriteResult DeviceWrites::WriteClockAndDate(const AddressField& address, const QString& timeText,
                                            QDate date) {
    if (sender_.Line().Refuse())
        return {};
    timeOut_.SetEnabled(true);
    if (address.text.isEmpty())
        return refuse(WriteMessage::AddressEmpty, WriteFocus::Address);
    if (!address.hex) {
        if (StrToInt(address.text) == 0)
            return refuse(WriteMessage::AddressZero, WriteFocus::Address);
        if (refusedAsTooLarge(address))
            return {false, WriteFocus::Address};
    }
    const std::optional<QTime> time = TimeToWrite(timeText);
    if (!time)
        return refuse(WriteMessage::BadTime, WriteFocus::Time);
    const QString device = DeviceAddressText(address.text, address.hex);
    if (device.size() % 2 != 0)
        return refuse(WriteMessage::BadInput, WriteFocus::Address);
    // Clock and date are one write: nothing else may send between its two frames.
    const LineHold hold(sender_.Line(), LineUser::Write);
    sender_.SendFrame(device, Fn::Text(Fn::WriteClock), ClockWriteData(*time));

    // The window stays responsive during the pause; an answer to the clock write is taken in now.
    pause100_.SetEnabled(true);
    while (pause100_.Enabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // Sent whatever became of the first frame: no answer is awaited between them. Nothing goes out
    // once the window has closed during the pause.
    return {sender_.SendFrame(device, Fn::Text(Fn::WriteDate), DateWriteData(date))};
}

void DeviceWrites::Pause100Timer() {
    pause100_.SetEnabled(false);
    ProcessMessages();
}
