#pragma once
// One slot of a production station: the operations of the window run to their end on one port,
// for a program without a window. Each call sends exactly what the window's button sends (the
// same core objects, pauses and exchange window), waits in the toolkit's event loop until the
// operation has really ended (its answers came, or its exchange window closed), and returns how
// it ended with the message the window would have shown and the values read.
//
// A Station owns its port and everything on it and keeps nothing global: a runner gives each slot
// its own Station, in one process per slot or one thread per slot (the Station is made, used and
// destroyed in that thread, which runs no other event loop meanwhile).
#include "firmware/firmware_upload.h"
#include "protocol/answer_layouts.h"
#include "protocol/device_types.h"
#include "protocol/identification.h"
#include "station/station_dialogs.h"
#include "station/station_exit.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class SerialTransport;
class Session;
struct DecodedAnswer;

// What a poll read: the register read, the identification, the clock and the date, each when
// its answer came and could be read.
struct PollReading {
    QString address;                              // the answering address as two hex digits
    RegisterDisplay registers;                    // address, speed item, status and control
    std::optional<Identification> identification; // version, type code, serial number
    QString modelName;                            // from the type table; empty when no table names the type
    QString typeText;                             // as the window shows it: model, " ver. ", version
    BitNames bitNames;
    // Whether the window would let the serial number be written (the type's list exists and does
    // not hold the present number); empty when the list could not be read.
    std::optional<bool> serialWritable;
    std::optional<QString> timeText; // "HH:MM"
    std::optional<QDate> date;
    // The whole chain was answered, the date included.
    bool complete = false;
};

struct StationOutcome {
    StationExit exit = StationExit::Ok;
    // The window's text for how it ended (the last one shown), or the station's own; empty for a
    // quiet success.
    QString message;
    // Every text shown during the operation, in order.
    QStringList messages;
    qint64 durationMs = 0;
    std::optional<PollReading> reading;                   // Poll
    std::optional<int> serialNumber;                      // WriteSerial, WriteSerialNext
    std::optional<FirmwareUpload::Ending> firmwareEnding; // Flash, once the upload ran
    // The last thing that went wrong in the line's register after the request went out (the
    // number stays reserved); empty when nothing did.
    QString registerProblem;
    bool ok() const { return exit == StationExit::Ok; }
};

class Station {
public:
    // programDir: where the type table and the serial-number lists are (with or without a
    // trailing separator). The port is set up through Core().Comm32 before the first call.
    Station(std::unique_ptr<SerialTransport> transport, const QString& programDir,
            ConfirmPolicy policy = ConfirmPolicy::No);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // The port's core: its settings, the exchange log (Exchange->lineLogged, which also carries
    // every message shown) and the operations themselves.
    Session& Core();

    // Addresses are bus addresses 1..255 (0 too for Flash: the broadcast); an address the
    // window's field could not hold is refused before anything is sent.

    // The poll and its chain. NoAnswer when the device was silent or the chain broke off before
    // the date.
    StationOutcome Poll(int address);
    // speedItem: 0 (1200 bit/s) .. 7 (230400 bit/s) of the window's speed list.
    StationOutcome WriteAddressAndSpeed(int address, int newAddress, int speedItem);
    // The registers' bits D7 first, as the window's boxes.
    StationOutcome WriteRegisters(int address, const std::array<bool, 8>& status,
                                  const std::array<bool, 8>& control);
    // Hours and minutes of the time (the device's seconds are set to 0), and the date.
    StationOutcome WriteClockAndDate(int address, QTime time, QDate date);
    // The serial number into the device and its type's list, as the window writes it. The type
    // is the one this Station identified last at this address; a poll goes first when none was.
    StationOutcome WriteSerial(int address, int number);
    // The number after the highest in the type's list, reserved under the list's lock and then
    // written as WriteSerial writes it.
    StationOutcome WriteSerialNext(int address);
    // Lines sent of the lines in the file.
    using Progress = std::function<void(int sent, int total)>;
    // The firmware file's check, then its upload to the address (0: to all devices at once).
    StationOutcome Flash(int address, const QString& path, const Progress& progress = {});

private:
    struct Run;
    Run begin();
    // Runs a step; a library error ends it as the window's error box would, with the exit code of
    // its kind (fileExit for a file that could not be read or written).
    void attempt(Run& run, StationExit fileExit, const std::function<void()>& step);
    // An address below lowest or above a byte: refused with the field's rule, nothing sent.
    bool refusedAddress(Run& run, int address, int lowest);
    void judgeNotSent(Run& run);
    // Waits for the answers to the frames sent, or the window's close, and judges them.
    void judgeAnswers(Run& run, int frames);
    // The poll's frames and answers into run; judged only when it failed.
    void runPoll(int address, Run& run);
    StationOutcome writeSerial(int address, std::optional<int> number);
    // Waits until done() holds, re-asked at each answer, closed window and ended upload.
    void waitUntil(const std::function<bool()>& done);
    StationOutcome finish(Run& run);

    StationDialogs dialogs_;
    std::unique_ptr<Session> session_;
    struct Heard;
    // What the line's register said during the operation (a number given without its server).
    QStringList registerNotes_;
    QString registerProblem_;
    std::unique_ptr<Heard> heard_;
    // The address whose type the serial-number list follows now, and what its poll read.
    std::optional<int> identifiedAddress_;
    std::optional<PollReading> identifiedReading_;
};
