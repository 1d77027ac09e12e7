#pragma once
// What a session's serial-number writes ask of a line's register, when one is set: a number is
// reserved before it goes into the list and out to the device, marked given when the device
// answers the write, and left reserved (in doubt) when it does not. A later read of the device's
// serial number resolves this station's numbers in doubt at that address: the one it shows is
// given, any other is voided.
//
// With "lists when down" set and a backlog file named, a server that cannot be reached does not
// stop the write: the number comes from the list alone and goes into the backlog, and it is
// entered into the register, as it ended, on the next connection.
#include "register/register_backlog.h"
#include "register/serial_register.h"

#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

class RegisterLink {
public:
    // With lists when down, a server that could not be reached is tried again only after this
    // long: each try may take the connection's whole time-out, and the line must not wait on it.
    static constexpr int RetryDownServerMs = 30000;

    // claim: this station, its slot and its job; the address is each request's own.
    RegisterLink(const RegisterSettings& settings, const RegisterClaim& claim);
    ~RegisterLink();

    const RegisterSettings& Settings() const { return settings_; }
    // Where numbers given while the server is down are kept (beside settings.ini).
    void SetBacklog(const QString& path) { backlog_.emplace(path); }
    void SetRetryDownServerMs(int ms) { retryDownMs_ = ms; }
    // The numbers in doubt and those waiting in the backlog of the link this one replaces (its
    // settings were saved again): the same station's, so they stay in sight.
    void CarryFrom(const RegisterLink& earlier);

    // Before the number is recorded in the list: empty when the register holds it reserved for
    // this request (or, with lists when down, the backlog does), otherwise the message that
    // refuses the write (the server named).
    QString Reserve(const QString& typeCode, int number, int address);
    // The next free number of the type, never below lowest (the list's next: the one given when
    // the server is down and lists when down is set).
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
    // Lines for the log: a number given without the server, numbers of the backlog entered.
    QStringList TakeNotes() { return std::exchange(notes_, {}); }

private:
    QString open();
    QString reconnect();
    void settled(const QString& typeCode, int number);
    // The server could not be reached: the error, or with lists when down empty, the number kept
    // in the backlog.
    QString unreachable(const QString& typeCode, int number, const RegisterClaim& claim,
                        const QString& error);
    // The backlog entered into the register on a new connection.
    void enterBacklog();
    bool enterOne(const BacklogEntry& entry);
    // A number given without the server, settled by the device while the server is still away.
    bool settleOffline(const QString& typeCode, int number, RegisterState to, const QString& reason);

    RegisterSettings settings_;
    RegisterClaim claim_;
    std::unique_ptr<SerialRegister> register_;
    std::optional<RegisterBacklog> backlog_;
    struct Pending {
        QString typeCode;
        int number = 0;
        int address = 0;
    };
    std::optional<Pending> pending_;
    void keepInDoubt(const Pending& sent);
    QString problem_;
    QStringList changes_;
    QStringList notes_;
    QList<RegisterEntry> inDoubt_;
    // Numbers this link put in the backlog that are not in the register yet.
    QSet<std::pair<QString, int>> offline_;
    QElapsedTimer downSince_; // valid while the server is taken to be down
    QString downError_;
    int retryDownMs_ = RetryDownServerMs;
};
