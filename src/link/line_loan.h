#pragma once
// An operation that needs the line for a while (a bus scan) borrows it from the exchange for one
// scope: the line is held for its user, the bytes received go to the borrower instead of the
// exchange cycle, and the end of the scope gives back the exchange's receive handler, the line
// speed and the port's open or closed state. While another user holds the line the loan is
// refused, as every other start is.
#include "link/line_use.h"

#include <QByteArray>
#include <functional>

class ExchangeCycle;

class LineLoan {
public:
    using Receiver = std::function<void(const QByteArray& bytes)>;

    LineLoan(ExchangeCycle& exchange, LineUser user, Receiver onReceive);
    ~LineLoan();
    LineLoan(const LineLoan&) = delete;
    LineLoan& operator=(const LineLoan&) = delete;

    // False, after the line's refusal, when another user holds the line or it is shut: the loan
    // then does nothing at all.
    bool Granted() const { return hold_.Held(); }

    // Opens the port when it is closed (raises ECommsError as the port does); the end of the loan
    // closes it again.
    void Open();
    // The speed is given back at the end of the loan.
    void SetBaudRate(int rate);
    // Bytes the driver holds already are handed to the borrower now, ahead of a timer that came
    // due while this program was kept from running.
    void TakeWaiting();
    // A whole frame, checksum included, through the exchange; nothing is logged. False when it
    // did not go out.
    bool Transmit(const QByteArray& frame);

private:
    ExchangeCycle& exchange_;
    LineHold hold_;
    Receiver savedReceive_;
    int savedBaud_ = 0;
    bool wasOpen_ = false;
};
