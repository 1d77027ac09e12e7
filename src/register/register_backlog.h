#pragma once
// The numbers a station gave from its list alone while the line's register could not be reached
// (a setting, off by default): a file beside settings.ini, one line per event, appended and synced,
// shared by the station's processes under a lock file. Once the server answers again, each number
// is entered into the register as it ended (reserved, given or voided) and leaves the file.
#include "register/serial_register.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct BacklogEntry {
    QString typeCode;
    int number = 0;
    RegisterClaim claim;
    QDateTime reservedAt;
    // Empty while the device has not settled it: still in doubt.
    std::optional<RegisterState> outcome;
    QString reason;
};

class RegisterBacklog {
public:
    static constexpr int LockWaitMs = 10000;

    explicit RegisterBacklog(const QString& path) : path_(path) {}
    const QString& Path() const { return path_; }

    // Each appends one line; empty on success, otherwise why not.
    QString Reserved(const QString& typeCode, int number, const RegisterClaim& claim);
    QString Settled(const QString& typeCode, int number, RegisterState to, const QString& reason);

    // Each entry in the file goes to enter(), in the order given; those it returns false for stay
    // in the file, the rest leave it. Empty on success, otherwise why the file was not read or
    // written again (then it is as it was).
    QString Drain(const std::function<bool(const BacklogEntry&)>& enter);

    // The file's lines as entries, one per number, each with its last outcome. A line cut short
    // (a station stopped while writing it) is skipped.
    static QList<BacklogEntry> Parse(const QByteArray& text);

private:
    QString append(const QByteArray& line);

    QString path_;
};
