#include "protocol/serial_number_write.h"

#include "link/exchange.h"
#include "link/frame.h"
#include "link/function_codes.h"
#include "link/line_use.h"
#include "platform/dialogs.h"
#include "platform/ttimer.h"
#include "protocol/device_write_rules.h"
#include "protocol/serial_list.h"
#include "protocol/serial_number_rules.h"
#include "protocol/write_messages.h"
#include "register/register_link.h"

#include <QCoreApplication>
#include <QDate>
#include <exception>

SerialNumberWrite::SerialNumberWrite(FrameSender& sender, TTimer& timeOut, Dialogs& dialogs)
    : sender_(sender), timeOut_(timeOut), dialogs_(dialogs) {}

WriteResult SerialNumberWrite::refuse(const QString& message, WriteFocus focus) {
    dialogs_.showMessage(message);
    return {false, focus};
}

WriteResult SerialNumberWrite::Write(const SerialNumberRequest& request) {
    if (sender_.Line().Refuse())
        return {};
    // Armed before any check: a refused click still closes the port one window later.
    timeOut_.SetEnabled(true);
    if (request.address.text.isEmpty())
        return refuse(WriteMessage::AddressFieldEmpty, WriteFocus::Address);
    if (request.number.isEmpty())
        return refuse(WriteMessage::SerialEmpty, WriteFocus::Serial);
    try {
        return writeNumber(request);
    } catch (const std::exception&) {
        // Whatever reached the list before the error stays there.
        return refuse(WriteMessage::SerialError, WriteFocus::None);
    }
}

WriteResult SerialNumberWrite::writeNumber(const SerialNumberRequest& request) {
    // A number above 16777215 would not fit the request's three bytes.
    const std::optional<int> number = SerialNumberToWrite(request.number);
    if (!number)
        return refuse(WriteMessage::SerialError, WriteFocus::None);

    const AddressField& field = request.address;
    if (!field.hex && StrToInt(field.text) > MaxBusAddress)
        return refuse(WriteMessage::CheckAddress, WriteFocus::Address);
    const QString address = DeviceAddressText(field.text, field.hex);
    // Checked before the list is touched: a number is recorded only when its frame can go out.
    if (address.size() % 2 != 0)
        return refuse(WriteMessage::BadInput, WriteFocus::Address);

    // Another station on the same list waits while this one looks up and records its number.
    SerialListLock lock(request.listPath);
    lock.Acquire();
    if (const QString note = lock.TakeoverNote(); !note.isEmpty() && OnNote)
        OnNote(note);
    if (SerialListFileHolds(request.listPath, *number)) {
        // The user may take as long as he likes to answer: the other stations are not held up.
        lock.Release();
        const BoxResult answer =
            dialogs_.messageBox(WriteMessage::SerialExists(request.number),
                                QCoreApplication::applicationName(), BoxKind::Error, BoxButtons::OkCancel);
        if (answer != BoxResult::Ok)
            return refuse(WriteMessage::WriteCancelled, WriteFocus::None);
        lock.Acquire();
    }
    // The register first: a number it refuses, or a server that cannot be reached, leaves the list
    // and the device as they were.
    const QString typeCode = SerialListTypeCode(request.listPath);
    if (register_) {
        const QString refused = register_->Reserve(typeCode, *number, HexToInt(address));
        if (OnRegisterAsked)
            OnRegisterAsked();
        if (!refused.isEmpty()) {
            lock.Release();
            return refuse(refused, WriteFocus::None);
        }
    }
    RecordSerialEntry(request.listPath, SerialEntryLine(request.number, QDate::currentDate()),
                      request.modelShortName);
    lock.Release();

    const bool sent = sender_.SendFrame(address, Fn::Text(Fn::WriteSerial), SerialWriteData(*number));
    if (sent && register_)
        register_->Sent(typeCode, *number, HexToInt(address));
    return {sent};
}
