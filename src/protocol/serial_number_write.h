#pragma once
// The serial-number write: a number goes into the device at a bus address and into the
// serial-number list of the device's type. Another station on the same list waits while this one
// looks the number up and records it; a number the list holds already is written only after the
// user has confirmed it.
#include "protocol/device_writes.h"

#include <QString>
#include <functional>

class Dialogs;
class RegisterLink;
class FrameSender;
class TTimer;

struct SerialNumberRequest {
    AddressField address;
    QString number;         // the serial-number field as typed
    QString listPath;       // the list of the device type last identified
    QString modelShortName; // heads the list when it has to be made
};

class SerialNumberWrite {
public:
    SerialNumberWrite(FrameSender& sender, TTimer& timeOut, Dialogs& dialogs);

    // Arms the exchange window first, refused or not. Every error from reading the number to the
    // send ends in "Ошибка в серийном номере.".
    WriteResult Write(const SerialNumberRequest& request);

    // A line's register, consulted and recorded with the list; none by default.
    void SetRegister(RegisterLink* link) { register_ = link; }
    // A line for the exchange log (a lock taken over from a station that is gone).
    std::function<void(const QString&)> OnNote;
    // The register was asked for the number: what it has to say goes to the log.
    std::function<void()> OnRegisterAsked;

private:
    // Looks the number up, asks before writing a listed number again, records it and sends it.
    WriteResult writeNumber(const SerialNumberRequest& request);
    WriteResult refuse(const QString& message, WriteFocus focus);

    FrameSender& sender_;
    TTimer& timeOut_;
    Dialogs& dialogs_;
    RegisterLink* register_ = nullptr;
};
