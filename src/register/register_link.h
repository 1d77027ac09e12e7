#pragma once
// What a session's serial-number writes ask of a line's register, when one is set: a number is
// reserved before it goes into the list and out to the device, marked given when the device
// answers the write, and left reserved (in doubt) when it does not. A later read of the device's
// serial number resolves this station's numbers in doubt at that address: the one it shows is
// given, any other is voided.
#include "register/serial_register.h"

#include <QStringList>
#include <utility>
#include <memory>
#include <optional>

class RegisterLink {
public:
    // claim: this station, its slot and its job; the address is each request's own.
    RegisterLink(const RegisterSettings& settings, const RegisterClaim& claim);
    ~RegisterLink();

    const RegisterSettings& Settings() const { return settings_; }

    // Before the number is recorded in the list: empty when the register holds it reserved for
    // this request, otherwise the message that refuses the write (the server named).
    QString Reserve(const QString& typeCode, int number, int address);
    // The next free number of the type, never below lowest.
    RegisterResult ReserveNext(const QString& typeCode, int lowest, int address);

    // The request for the reserved number went out to the device at address.
    void Sent(const QString& typeCode, int number, int address);
    // An answer from the line: the device's answer to the write marks the number given, an
    // exception answer voids it.
    void AnswerHeard(int address, const QString& function, const QString& exceptionCode);
    // A poll read the device's serial number. Returns what changed, for the log.
    QStringList ReadBack(const QString& typeCode, int address, int serialShown);

    // The exchange window closed: a number sent and not confirmed stays reserved, in doubt. The
    // line that says so, or empty.
    QString WindowClosed();
    // What read-backs changed since last asked, in order.
    QStringList TakeChanges() { return std::exchange(changes_, {}); }

    // This station's numbers in doubt: reserved, sent, and not confirmed by the device. Read from
    // the server on each new connection (an earlier run's count too), then kept as this station
    // sends, hears and reads back.
    const QList<RegisterEntry>& InDoubt() const { return inDoubt_; }

    // What went wrong in the register after a request went out (it does not stop the line's
    // work; the number stays reserved and a later read-back resolves it). Empty when nothing did.
    QString TakeLastProblem();

private:
    QString open();
    bool reconnect();
    void settled(const QString& typeCode, int number);

    RegisterSettings settings_;
    RegisterClaim claim_;
    std::unique_ptr<SerialRegister> register_;
    struct Pending {
        QString typeCode;
        int number = 0;
        int address = 0;
    };
    std::optional<Pending> pending_;
    QString problem_;
    QStringList changes_;
    QList<RegisterEntry> inDoubt_;
};
