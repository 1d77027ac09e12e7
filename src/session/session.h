#pragma once
// Everything one serial port needs, without a window: the port, the exchange that owns its line,
// the shared flags, and the operations on that line (the poll and its chain, the decoder, the
// writes, the serial-number write, the firmware upload). The window builds one and shows it; a
// program without a window builds one for each port it serves.
#include "link/shared_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <utility>

class AnswerDecoder;
class DeviceWrites;
class Dialogs;
class FirmwareUpload;
class RegisterLink;
struct RegisterClaim;
struct RegisterSettings;
class Poll;
class SerialNumberWrite;
class SerialTransport;
class TComm32;
class ExchangeCycle;
class TTimer;

class Session : public QObject {
    Q_OBJECT
public:
    Session(Dialogs& dialogs, std::unique_ptr<SerialTransport> transport, QObject* parent = nullptr);
    ~Session() override;

    SharedState State;
    TComm32* const Comm32;
    ExchangeCycle* const Exchange;
    // The pause between the two frames of a write.
    TTimer* const Pause100;
    const std::unique_ptr<Poll> Poller;
    const std::unique_ptr<AnswerDecoder> Decoder;
    const std::unique_ptr<DeviceWrites> Writes;
    const std::unique_ptr<SerialNumberWrite> SerialWriter;
    FirmwareUpload* const FirmwareUpdate;

    // A line's serial-number register for this session's serial-number writes and polls; a
    // settings without a server takes it away again. claim names this station, slot and job.
    void UseRegister(const RegisterSettings& settings, const RegisterClaim& claim);
    RegisterLink* Register() const { return register_.get(); }
    // After the register was asked (by the line's hooks, a write, a station's next number): its
    // notes into the log, its numbers in doubt told.
    void RegisterAsked() {
        logRegisterNotes();
        noteInDoubt();
    }

signals:
    // The station's numbers in doubt in the register changed (Register()->InDoubt()).
    void registerInDoubtChanged();
    // A line of the register's for the log: a number given without its server, the backlog
    // entered; or what went wrong in it after a request went out (problem).
    void registerNoted(const QString& note, bool problem);

private:
    // Tells of a change in the numbers in doubt since it was last told.
    void noteInDoubt();
    // The register's notes and last problem, into the exchange log.
    void logRegisterNotes();

    std::unique_ptr<RegisterLink> register_;
    QList<std::pair<QString, int>> inDoubtTold_;
};
