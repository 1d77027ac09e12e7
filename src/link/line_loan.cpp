/*
 * The loan works as a scope guard. The constructor saves the receive handler, the speed and the
 * open state and counts the loan on the exchange; the destructor gives them back and removes the
 * count. Every member does nothing unless the line was granted.
 */
#include "link/line_loan.h"

#include "link/exchange.h"
#include "platform/comm32.h"

#include <utility>

LineLoan::LineLoan(ExchangeCycle& exchange, LineUser user, Receiver onReceive)
    : exchange_(exchange), hold_(exchange.Line(), user) {
    if (!Granted())
        return;
    TComm32& comm = exchange_.comm_;
    // std::exchange installs the borrower's handler and keeps the exchange's own handler for the
    // destructor.
    savedReceive_ = std::exchange(comm.OnReceiveData, std::move(onReceive));
    savedBaud_ = comm.BaudRate();
    wasOpen_ = comm.Connected();
    ++exchange_.loans_;
}

LineLoan::~LineLoan() {
    if (!Granted())
        return;
    --exchange_.loans_;
    TComm32& comm = exchange_.comm_;
    comm.OnReceiveData = std::move(savedReceive_);
    comm.SetBaudRate(savedBaud_);
    // A port found open that failed meanwhile stays closed: it has reported its failure.
    if (!wasOpen_)
        comm.Close();
}

void LineLoan::Open() {
    if (Granted() && !exchange_.comm_.Connected())
        exchange_.comm_.Open();
}

void LineLoan::SetBaudRate(int rate) {
    if (Granted())
        exchange_.comm_.SetBaudRate(rate);
}

void LineLoan::TakeWaiting() {
    if (Granted())
        exchange_.comm_.TakeWaiting();
}

bool LineLoan::Transmit(const QByteArray& frame) {
    // The empty log text means the exchange logs nothing for this frame.
    return Granted() && exchange_.Transmit(frame, {});
}
