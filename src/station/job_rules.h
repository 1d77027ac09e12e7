#pragma once
// A station job: the stages done to every device of a slot, in order. A UTF-8 text file, one
// stage a line, the stage's word first and what it takes after a blank; blank lines and "#"
// comments may stand anywhere (a "#" after a stage is part of its argument). The stages:
//
//   flash FILE            the firmware upload from an Intel HEX file
//   wait-app MS           wait for the application to start after the upload, 0..600000 ms
//   apply-profile FILE    speed and registers from a profile (and the clock when it says station)
//   set-clock now         clock and date from the station's clock
//   serial next           the serial number after the highest in the type's list
//   serial NUMBER         or the number given, 0..16777215
//   verify                a poll, compared with what the job wrote
//
// For example:
//
//   # Плата K10C: прошивка 2.3, профиль линии 3, номер по списку.
//   flash firmware/k10c-2.3.hex
//   wait-app 3000
//   apply-profile line3.profile
//   set-clock now
//   serial next
//   verify
//
// A relative file is taken from the job file's folder, so a job and its files travel together.
#include "station/station_file.h"

#include <QString>
#include <optional>
#include <vector>

enum class JobStageKind { Flash, WaitApplication, ApplyProfile, SetClock, Serial, Verify };

struct JobStage {
    JobStageKind kind = JobStageKind::Verify;
    int line = 0;                    // where the job file names it
    QString file;                    // flash, apply-profile: an absolute, clean path
    int waitMs = 0;                  // wait-app
    std::optional<int> serialNumber; // serial: the number given; empty for "next"
    bool operator==(const JobStage&) const = default;
};

struct StationJob {
    std::vector<JobStage> stages;
};

constexpr int MaxJobWaitMs = 600000;

// The stage's word in the job file and in results records: "flash", "wait-app", ...
QString JobStageName(JobStageKind kind);

// jobFolder: the folder relative files are taken from. The first error names its line; a job
// without a stage is an error of line 0.
StationParsed<StationJob> ParseJob(const QString& text, const QString& jobFolder);
// The same over a file, relative files taken from its folder; errors carry the file's name.
StationParsed<StationJob> LoadJob(const QString& path);
