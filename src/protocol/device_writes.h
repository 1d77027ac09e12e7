#pragma once
// The writes of a device's settings: the new bus address and line speed, the status and control
// registers, the clock and the date, each sent to the bus address given. A refused write shows its
// message and names the field to correct.
#include <QDate>
#include <QString>
#include <array>

class Dialogs;
class FrameSender;
class TTimer;

// The request fields' address as typed, with its HEX box.
struct AddressField {
    QString text;
    bool hex = false;
};

// The field a refusal sends the user back to.
enum class WriteFocus { None, Address, NewAddress, Time, Serial };

struct WriteResult {
    bool sent = false;
    WriteFocus focus = WriteFocus::None;
};

class DeviceWrites {
public:
    // pause100 is the window's 100 ms pause timer, whose ticks this object handles.
    DeviceWrites(FrameSender& sender, TTimer& timeOut, TTimer& pause100, Dialogs& dialogs);

    // Each arms the exchange window first, refused or not, and raises the errors of the
    // conversions and of the send (EConvertError, ECommsError).

    // newAddress: the new address as typed (decimal); speedItem: the item of the speed list, -1 for none.
    WriteResult WriteAddressAndSpeed(const AddressField& address, const QString& newAddress, int speedItem);
    // answerAddress: the answer panel's address, checked only; the registers' bits D7 first.
    WriteResult WriteRegisters(const AddressField& address, const QString& answerAddress,
                               const std::array<bool, 8>& status, const std::array<bool, 8>& control);
    // timeText: the time field ("HH:MM", unfilled positions blank). Clock and date go out a
    // pause apart with the line held between them; events are handled during the pause.
    WriteResult WriteClockAndDate(const AddressField& address, const QString& timeText, QDate date);

    void Pause100Timer();

private:
    // A decimal address above 255 has no two-digit form: refused with its message.
    bool refusedAsTooLarge(const AddressField& address);
    WriteResult refuse(const QString& message, WriteFocus focus);

    FrameSender& sender_;
    TTimer& timeOut_;
    TTimer& pause100_;
    Dialogs& dialogs_;
};
