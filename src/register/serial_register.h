#pragma once
// A production line's shared register of serial numbers in PostgreSQL, beside the list files.
// Each number of a device type has one row: reserved before its request goes out, given once the
// device confirmed it, or voided with the reason. The database keeps the numbers apart (its key is
// type and number), not the program; the next free number of a type is taken with its counter row
// locked, in one transaction with the reservation, so stations asking at once get different numbers
// and none is skipped without a row.
#include "register/register_settings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <array>
#include <memory>
#include <optional>

#include <QSqlError>

class QSqlQuery;

// Who asks for a number, kept with it.
struct RegisterClaim {
    QString station;
    QString slot;
    int address = 0;
    // The job a request belongs to: the same job asking again gets the number it already holds.
    QString job;
};

enum class RegisterState { Reserved, Given, Voided };
QString RegisterStateName(RegisterState state);

struct RegisterEntry {
    QString typeCode;
    int number = 0;
    RegisterState state = RegisterState::Reserved;
    RegisterClaim claim;
    QString reason;
    QDateTime reservedAt;
    QDateTime changedAt;
};

// What a call gave: a number, or the message that says why not (naming the server when it could
// not be reached). Nothing is half-recorded when a call fails.
struct RegisterResult {
    std::optional<int> number;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

class SerialRegister {
public:
    static constexpr int SchemaVersion = 1;

    explicit SerialRegister(const RegisterSettings& settings);
    ~SerialRegister();
    SerialRegister(const SerialRegister&) = delete;
    SerialRegister& operator=(const SerialRegister&) = delete;

    // Connects, and creates the schema on a server that has none yet. Empty on success.
    QString Open();
    bool IsOpen() const;
    // The schema version the server holds; empty when it cannot be read.
    std::optional<int> ServerSchemaVersion();

    // The next free number of the type, never below `lowest` (the list's highest plus one).
    RegisterResult ReserveNext(const QString& typeCode, int lowest, const RegisterClaim& claim);
    // A number chosen by hand; refused when the type has it in any state, unless it is the same
    // request's reservation (the same job, or with no job the same station, slot and address).
    RegisterResult Reserve(const QString& typeCode, int number, const RegisterClaim& claim);
    // A reserved number confirmed by the device, or one that will not be in a device.
    RegisterResult MarkGiven(const QString& typeCode, int number);
    RegisterResult MarkVoided(const QString& typeCode, int number, const QString& reason);

    std::optional<RegisterEntry> Find(const QString& typeCode, int number, QString* error = nullptr);
    // The numbers still reserved (in doubt), oldest first; of one device address when one is given.
    QList<RegisterEntry> Reserved(const QString& typeCode, std::optional<int> address,
                                  QString* error = nullptr);
    // The numbers of every type still reserved by one station and slot, oldest first.
    QList<RegisterEntry> ReservedBy(const QString& station, const QString& slot, QString* error = nullptr);

private:
    QString failure(const QString& what, const QString& detail) const;
    RegisterResult change(const QString& typeCode, int number, RegisterState to, const QString& reason);
    // The reserved numbers that meet an SQL condition on the values, oldest first.
    QList<RegisterEntry> reservedWhere(const QString& condition, const QVariantList& values, QString* error);

    // The statements run for every number, prepared once on this connection: each query the
    // driver prepares afresh costs a round trip to prepare it and one to drop it besides its own.
    enum class Statement { ReserveNext, Change, Count };
    // The statement run with the values; its result is read from `query`. An error when it failed.
    QSqlError runReused(Statement which, const QString& sql, const QVariantList& values, QSqlQuery*& query);

    RegisterSettings settings_;
    QString connection_;
    std::array<std::unique_ptr<QSqlQuery>, static_cast<std::size_t>(Statement::Count)> statements_;
};
