#pragma once
// How a station command or a job's stage ended: the process's exit code and the same code in its
// JSON record, so a line's scripts can tell a dead adapter from a silent device, a refused value,
// a bad firmware file or a serial list that could not be written. The numbers are documented in
// the README and the help and never change meaning once given.
#include <QString>

enum class StationExit : int {
    Ok = 0,
    // Anything the program did not foresee; its message says what.
    Internal = 1,
    // Bad arguments, an unknown command or option, a value of the wrong form.
    Usage = 2,
    // The port could not be found or opened, or it was lost (adapter pulled out).
    Port = 3,
    // The device gave no answer within its exchange window.
    NoAnswer = 4,
    // The program's own rules refused a value before anything was sent (an address of no whole
    // byte, a speed the device does not have, a time that is no time).
    Refused = 5,
    // The device answered with an error (its function code with 80h set) or an answer that was
    // not the one asked for.
    DeviceError = 6,
    // The firmware file could not be read or is no Intel HEX file.
    FirmwareFile = 7,
    // The device's loader ended the upload otherwise than with success (an error letter, silence
    // after a line, another answer to the start). No answer at all to the start is NoAnswer.
    LoaderEnding = 8,
    // The serial-number list could not be read, locked or written, or the number is given out.
    SerialList = 9,
    // A read-back after the job did not show what was written.
    VerifyMismatch = 10,
    // A profile, job or slot map file could not be read or holds an error.
    StationFile = 11,
    // The results file could not be written.
    ResultsFile = 12,
};

// The code's name in JSON records and plain lines: "ok", "port", "no-answer", ...
QString StationExitName(StationExit exit);
