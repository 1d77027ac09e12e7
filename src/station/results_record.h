#pragma once
// One device's record of a station run: what was done to it, on which slot and port, with which
// firmware, how each stage ended and how long it took. One JSON object, written as one line of
// the results file (results_file.h), so a line's tools read it with any JSON Lines reader:
//
//   {"time":"2026-12-13T07:32:05.123+03:00","station":"line3-pc","slot":"A",
//    "port":"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.1:1.0-port0","address":"11","type":"6102",
//    "model":"Korvanta10C","version_before":22,"version_after":23,"serial_number":1234567,
//    "firmware_file":"/srv/fw/k10c-2.3.hex","firmware_sha256":"9f86d0...",
//    "stages":[{"name":"flash","duration_ms":41234,"result":"ok","message":""}, ...],
//    "exit_code":0,"result":"ok","message":""}
//
// (shown wrapped; a record is one line). What is not known is null: the version after for a
// device that failed before the read-back, the serial number when none was given, the firmware
// of a job without a flash.
#include "station/station_exit.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

struct StageRecord {
    QString name; // the job's stage word (JobStageName)
    qint64 durationMs = 0;
    StationExit result = StationExit::Ok;
    QString message; // empty for a stage that went well
};

struct ResultRecord {
    QDateTime time;  // when the device was done, local time (written with its offset)
    QString station; // the station's host name
    QString slot;
    QString port;    // the port's stable name, or its path when it has none
    QString address; // the bus address as two hex digits
    QString type;    // the device's type code
    QString model;
    std::optional<int> versionBefore;
    std::optional<int> versionAfter;
    std::optional<int> serialNumber; // the number given
    QString firmwareFile;            // empty without a flash stage
    QString firmwareSha256;          // lower-case hex
    std::vector<StageRecord> stages;
    StationExit exit = StationExit::Ok;
    QString message; // what ended the run otherwise than well
};

// ISO-8601 with milliseconds and the offset from UTC ("2026-12-13T07:32:05.123+03:00").
QString IsoTimeWithOffset(const QDateTime& time);

QJsonObject ResultRecordJson(const ResultRecord& record);
// The record as one compact JSON line ending in "\n": JSON escapes line breaks inside strings, so
// the only "\n" is the last byte.
QByteArray ResultRecordLine(const ResultRecord& record);

// The file's SHA-256 as lower-case hex; empty when it cannot be read.
std::optional<QString> FileSha256(const QString& path);
