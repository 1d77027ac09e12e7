/*
 * Keeps each device type's serial numbers as rows in a PostgreSQL table, reached through a Qt SQL
 * connection named for this instance, and moves each number from reserved to given or voided. Open
 * must succeed first: it connects and brings the schema up to SchemaVersion inside one
 * transaction, and the other calls check for an open connection or read through it. ReserveNext
 * and change run through runReused, which keeps their prepared queries in statements_ for the life
 * of the session. Reserve, Find and the listings build a fresh query each time. Conflicts are left
 * to the table's key, and a retried request is recognised by reading the row back with Find.
 */
#include "register/serial_register.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Upper bound of a number, checked in Reserve and used as the insert limit in ReserveNext; it must
// stay equal to the CHECK range in the schema below.
constexpr int HighestNumber = 16777215;
// The SQLSTATE PostgreSQL reports for a duplicate key; it is compared with nativeErrorCode to tell
// a number already in the register from any other failure.
const QString UniqueViolation = QStringLiteral("23505");

// The statements that bring the schema to each version (the first: from none to 1), applied in
// order to a server that has an older one, under one advisory lock, so stations connecting to a new
// server at once create it once.
const QList<QStringList> SchemaSteps{{
    QStringLiteral("CREATE TABLE konf_serial_counter ("
                   " type_code text PRIMARY KEY,"
                   " next_number integer NOT NULL)"),
    QStringLiteral("CREATE TABLE konf_serial_number ("
                   " type_code text NOT NULL,"
                   " number integer NOT NULL CHECK (number BETWEEN 0 AND 16777215),"
                   " state text NOT NULL CHECK (state IN ('reserved', 'given', 'voided')),"
                   " station text NOT NULL,"
                   " slot text NOT NULL DEFAULT '',"
                   " address integer,"
                   " job text NOT NULL DEFAULT '',"
                   " reason text NOT NULL DEFAULT '',"
                   " reserved_at timestamptz NOT NULL DEFAULT now(),"
                   " changed_at timestamptz NOT NULL DEFAULT now(),"
                   " PRIMARY KEY (type_code, number))"),
    QStringLiteral("CREATE INDEX konf_serial_number_reserved ON konf_serial_number (type_code, address)"
                   " WHERE state = 'reserved'"),
}};
// Passed to pg_advisory_xact_lock in Open, where the lock lasts until that transaction commits or
// rolls back.
constexpr qint64 SchemaLockKey = 0x4b6f6e66; // any number; the same for every station

// Maps a state to the text stored in the state column; these three texts must match the column's
// CHECK list. The trailing empty return covers a value outside the three enumerators.
QString stateText(RegisterState state) {
    switch (state) {
    case RegisterState::Reserved:
        return QStringLiteral("reserved");
    case RegisterState::Given:
        return QStringLiteral("given");
    case RegisterState::Voided:
        return QStringLiteral("voided");
    }
    return {};
}

// Reverse of stateText, trying each state in turn; a text that matches none gives nullopt.
std::optional<RegisterState> stateOf(const QString& text) {
    for (RegisterState state : {RegisterState::Reserved, RegisterState::Given, RegisterState::Voided})
        if (stateText(state) == text)
            return state;
    return std::nullopt;
}

// Gives each instance its own Qt connection name (konf-register-0, konf-register-1, ...), so a
// form's trial register and a session's register never share or remove each other's connection.
// The atomic counter keeps the names distinct across threads.
QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("konf-register-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Reads one row by index in the column order of EntryColumns, with the claim's station, slot,
// address and job at 3 to 6. A state text it does not know is read as Reserved.
RegisterEntry entryOf(const QSqlQuery& query) {
    RegisterEntry entry;
    entry.typeCode = query.value(0).toString();
    entry.number = query.value(1).toInt();
    entry.state = stateOf(query.value(2).toString()).value_or(RegisterState::Reserved);
    entry.claim = {query.value(3).toString(), query.value(4).toString(), query.value(5).toInt(),
                   query.value(6).toString()};
    entry.reason = query.value(7).toString();
    entry.reservedAt = query.value(8).toDateTime();
    entry.changedAt = query.value(9).toDateTime();
    return entry;
}

// One statement on a query of its own, its values bound in order; the query is left on its result.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values = {}) {
    // Returns false on a failed prepare or exec; the caller reads lastError from the same query.
    if (!query.prepare(sql))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

// An empty text as a text, never as NULL (the columns hold no NULL).
QVariant text(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// A request asked again: the same job, or without one the same station, slot and device (a
// technician writing the number again after the device did not answer).
bool sameRequest(const RegisterClaim& held, const RegisterClaim& asking) {
    // Example: a held job "A" and an asking claim with no job differ, because one job is set; two
    // empty jobs fall back to comparing station, slot and address.
    if (!held.job.isEmpty() || !asking.job.isEmpty())
        return held.job == asking.job;
    return held.station == asking.station && held.slot == asking.slot && held.address == asking.address;
}

// The column order that entryOf reads by index; keep the two in step.
const QString EntryColumns =
    QStringLiteral("type_code, number, state, station, slot, address, job, reason, reserved_at, changed_at");

} // namespace

QString RegisterStateName(RegisterState state) {
    return stateText(state);
}

// Only registers the connection and its parameters; nothing reaches the server until Open.
SerialRegister::SerialRegister(const RegisterSettings& settings)
    : settings_(settings), connection_(nextConnectionName()) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    // A server that is down is told within seconds, not after the system's TCP time-out.
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
}

// The held queries and the local QSqlDatabase copy are released first, because Qt's removeDatabase
// expects no query or handle still to be using the connection.
SerialRegister::~SerialRegister() {
    for (auto& statement : statements_)
        statement.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

// Example: with an empty detail, "prefix server: what. " is trimmed to end as "prefix server:
// what.".
QString SerialRegister::failure(const QString& what, const QString& detail) const {
    return QStringLiteral("%1 %2: %3. %4")
        .arg(RegisterMessagePrefix, settings_.ServerName(), what, detail.trimmed())
        .trimmed();
}

bool SerialRegister::IsOpen() const {
    return QSqlDatabase::database(connection_, false).isOpen();
}

QString SerialRegister::Open() {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // An invalid handle means the QPSQL driver could not be loaded.
    if (!db.isValid())
        return failure(QStringLiteral("нет драйвера PostgreSQL (пакет libqt6sql6-psql)"), {});
    if (!db.isOpen()) {
        // Statements prepared on an earlier session are gone with it.
        for (auto& statement : statements_)
            statement.reset();
        if (!db.open())
            return failure(QStringLiteral("сервер недоступен"), db.lastError().text());
    }
    // "already exists, skipping" and the like are no news to a station.
    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
    // The advisory lock taken next belongs to this transaction and is released by its commit or
    // rollback. A second station connecting at the same time waits on it, then finds the schema
    // already made.
    if (!db.transaction())
        return failure(QStringLiteral("схема не создана"), db.lastError().text());
    QSqlQuery query(db);
    // The error text is taken before the rollback, and the schema failure is returned.
    const auto fail = [&](const QSqlQuery& failed) {
        const QString text = failed.lastError().text();
        db.rollback();
        return failure(QStringLiteral("схема не создана"), text);
    };
    query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
    query.addBindValue(SchemaLockKey);
    if (!query.exec())
        return fail(query);
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS konf_schema (version integer NOT NULL)")))
        return fail(query);
    if (!query.exec(QStringLiteral("SELECT version FROM konf_schema")))
        return fail(query);
    // No row means konf_schema was just created, so the version counts as 0.
    const bool hasRow = query.next();
    const int version = hasRow ? query.value(0).toInt() : 0;
    // A schema newer than this program's is refused without touching it.
    if (version > SchemaVersion) {
        db.rollback();
        return failure(
            QStringLiteral("схема версии %1 новее этой программы (%2)").arg(version).arg(SchemaVersion), {});
    }
    // Step n of SchemaSteps takes version n to n+1. From 0 with SchemaVersion 1, only
    // SchemaSteps.at(0) runs, its three statements in order.
    for (int step = version; step < SchemaVersion; ++step)
        for (const QString& statement : SchemaSteps.at(step))
            if (!query.exec(statement))
                return fail(query);
    if (version < SchemaVersion) {
        // The version row is inserted the first time and updated afterwards, so konf_schema keeps
        // a single row.
        query.prepare(hasRow ? QStringLiteral("UPDATE konf_schema SET version = ?")
                             : QStringLiteral("INSERT INTO konf_schema (version) VALUES (?)"));
        query.addBindValue(SchemaVersion);
        if (!query.exec())
            return fail(query);
    }
    if (!db.commit())
        return failure(QStringLiteral("схема не создана"), db.lastError().text());
    return {};
}

// Gives nullopt both when the query fails (no table yet, no connection) and when the table has no
// row.
std::optional<int> SerialRegister::ServerSchemaVersion() {
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (!query.exec(QStringLiteral("SELECT version FROM konf_schema")) || !query.next())
        return std::nullopt;
    return query.value(0).toInt();
}

// Example: with the counter at 100 and lowest 120, the counter becomes 121 and 120 is reserved;
// with lowest 50, it becomes 101 and 100 is reserved.
RegisterResult SerialRegister::ReserveNext(const QString& typeCode, int lowest, const RegisterClaim& claim) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const QString what = QStringLiteral("номер не выдан");
    if (!db.isOpen())
        return {std::nullopt, failure(QStringLiteral("нет соединения"), {})};
    // One statement and one round trip: the same job asking again gets its own reservation;
    // otherwise the counter row is locked by its update and the reservation inserted with it, so
    // the row is held only while the statement runs, and a refused insert leaves it unmoved.
    const auto reserveOnce = [&](QSqlQuery*& reserve) -> QSqlError {
        // Values are bound in placeholder order: type and job for held, lowest and type for taken,
        // then the insert's type, station, slot, address and job, then the limit. When held finds
        // a row, taken updates nothing and fresh inserts nothing, so only the held number comes
        // back.
        return runReused(
            Statement::ReserveNext,
            QStringLiteral(
                "WITH held AS ("
                " SELECT number FROM konf_serial_number"
                " WHERE type_code = ? AND job = ? AND job <> '' AND state = 'reserved' LIMIT 1),"
                " taken AS ("
                " UPDATE konf_serial_counter SET next_number = GREATEST(next_number, ?) + 1"
                " WHERE type_code = ? AND NOT EXISTS (SELECT 1 FROM held)"
                " RETURNING next_number - 1 AS number),"
                " fresh AS ("
                " INSERT INTO konf_serial_number (type_code, number, state, station, slot, address, job)"
                " SELECT ?, number, 'reserved', ?, ?, ?, ? FROM taken WHERE number <= ?"
                " RETURNING number)"
                " SELECT number FROM held UNION ALL SELECT number FROM fresh"),
            {typeCode, text(claim.job), lowest, typeCode, typeCode, text(claim.station), text(claim.slot),
             claim.address, text(claim.job), HighestNumber},
            reserve);
    };
    // A duplicate key here means a row already holds the number the counter handed out, so the
    // message names the lagging counter; any other error is passed on as it is.
    const auto refused = [&](const QSqlError& error) {
        return RegisterResult{
            std::nullopt, failure(what, error.nativeErrorCode() == UniqueViolation
                                            ? QStringLiteral("номер уже есть в регистре, а счётчик типа %1 "
                                                             "отстал")
                                                  .arg(typeCode)
                                            : error.text())};
    };
    QSqlQuery* reserve = nullptr;
    if (const QSqlError error = reserveOnce(reserve); error.isValid())
        return refused(error);
    // The single result column carries either the held number or the fresh one.
    if (reserve->next())
        return {reserve->value(0).toInt(), {}};
    // No row: the type's counter is made on its first number, or its numbers are all given.
    QSqlQuery counter(db);
    // ON CONFLICT makes this harmless when another station made the counter meanwhile, or when the
    // counter exists and only its numbers ran out. A new counter starts at lowest, so a type's
    // first number is lowest itself.
    if (!run(counter,
             QStringLiteral("INSERT INTO konf_serial_counter (type_code, next_number) VALUES (?, ?)"
                            " ON CONFLICT (type_code) DO NOTHING"),
             {typeCode, lowest}))
        return {std::nullopt, failure(what, counter.lastError().text())};
    // On the second try, still no row means the next number has passed HighestNumber.
    if (const QSqlError error = reserveOnce(reserve); error.isValid())
        return refused(error);
    if (!reserve->next())
        return {std::nullopt,
                failure(what, QStringLiteral("номеров типа %1 больше не осталось").arg(typeCode))};
    return {reserve->value(0).toInt(), {}};
}

// Succeeds as soon as the insert goes in. A duplicate key is read back with Find, to tell a
// repeated request from a number someone else holds.
RegisterResult SerialRegister::Reserve(const QString& typeCode, int number, const RegisterClaim& claim) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const QString what = QStringLiteral("номер %1 не записан").arg(number);
    if (!db.isOpen())
        return {std::nullopt, failure(QStringLiteral("нет соединения"), {})};
    if (number < 0 || number > HighestNumber)
        return {std::nullopt, failure(what, QStringLiteral("нет такого номера"))};
    QSqlQuery query(db);
    if (run(query,
            QStringLiteral(
                "INSERT INTO konf_serial_number (type_code, number, state, station, slot, address, job)"
                " VALUES (?, ?, 'reserved', ?, ?, ?, ?)"),
            {typeCode, number, text(claim.station), text(claim.slot), claim.address, text(claim.job)}))
        return {number, {}};
    // Only a duplicate key is worth reading back; any other error is final.
    if (query.lastError().nativeErrorCode() != UniqueViolation)
        return {std::nullopt, failure(what, query.lastError().text())};
    QString error;
    const std::optional<RegisterEntry> held = Find(typeCode, number, &error);
    if (held && held->state == RegisterState::Reserved && sameRequest(held->claim, claim))
        return {number, {}};
    // No row and no read error: the row was not found when read back after the duplicate key.
    if (!held)
        return {std::nullopt, error.isEmpty() ? failure(what, QStringLiteral("номер не найден")) : error};
    return {std::nullopt, failure(what, QStringLiteral("номер уже в регистре (%1, станция %2)")
                                            .arg(RegisterStateName(held->state), held->claim.station))};
}

RegisterResult SerialRegister::MarkGiven(const QString& typeCode, int number) {
    return change(typeCode, number, RegisterState::Given, {});
}

RegisterResult SerialRegister::MarkVoided(const QString& typeCode, int number, const QString& reason) {
    return change(typeCode, number, RegisterState::Voided, reason);
}

// Only a reserved number changes; one already in the state asked for is left as it is, so a retry
// does no harm.
RegisterResult SerialRegister::change(const QString& typeCode, int number, RegisterState to,
                                      const QString& reason) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const QString what = QStringLiteral("номер %1 не отмечен").arg(number);
    if (!db.isOpen())
        return {std::nullopt, failure(QStringLiteral("нет соединения"), {})};
    QSqlQuery* query = nullptr;
    if (const QSqlError error =
            runReused(Statement::Change,
                      QStringLiteral("UPDATE konf_serial_number SET state = ?, reason = ?, changed_at = now()"
                                     " WHERE type_code = ? AND number = ? AND state = 'reserved'"),
                      {stateText(to), text(reason), typeCode, number}, query);
        error.isValid())
        return {std::nullopt, failure(what, error.text())};
    // One changed row means the number was reserved and now has the new state. Zero rows lead to
    // reading the row to explain why.
    if (query->numRowsAffected() == 1)
        return {number, {}};
    QString error;
    const std::optional<RegisterEntry> held = Find(typeCode, number, &error);
    // Example: a MarkGiven retried after success finds Given and returns the number again, while
    // MarkVoided on a given number is refused.
    if (held && held->state == to)
        return {number, {}};
    if (!held)
        return {std::nullopt,
                error.isEmpty() ? failure(what, QStringLiteral("номера нет в регистре")) : error};
    return {std::nullopt, failure(what, QStringLiteral("номер уже %1").arg(RegisterStateName(held->state)))};
}

// The query is prepared the first time its Statement runs and is then kept in statements_. A
// failed prepare leaves the slot empty, so the next call prepares again, and query stays null in
// that case.
QSqlError SerialRegister::runReused(Statement which, const QString& sql, const QVariantList& values,
                                    QSqlQuery*& query) {
    std::unique_ptr<QSqlQuery>& held = statements_[static_cast<std::size_t>(which)];
    query = nullptr;
    if (!held) {
        auto prepared = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection_, false));
        if (!prepared->prepare(sql))
            return prepared->lastError();
        held = std::move(prepared);
    }
    query = held.get();
    // finish releases the previous call's result before new values are bound, and bindValue by
    // index replaces each earlier value.
    query->finish();
    for (int i = 0; i < values.size(); ++i)
        query->bindValue(i, values.at(i));
    if (!query->exec())
        return query->lastError();
    return {};
}

// Gives nullopt with error set when the read fails, and nullopt with error untouched when there is
// no such row. Callers pass an empty string so they can tell the two apart.
std::optional<RegisterEntry> SerialRegister::Find(const QString& typeCode, int number, QString* error) {
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("SELECT %1 FROM konf_serial_number WHERE type_code = ? AND number = ?")
                      .arg(EntryColumns));
    query.addBindValue(typeCode);
    query.addBindValue(number);
    if (!query.exec()) {
        if (error)
            *error = failure(QStringLiteral("не прочитан"), query.lastError().text());
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return entryOf(query);
}

// With no address, the first placeholder is true and the address test does not matter; with
// address 5, the condition becomes false OR address = 5.
QList<RegisterEntry> SerialRegister::Reserved(const QString& typeCode, std::optional<int> address,
                                              QString* error) {
    return reservedWhere(QStringLiteral("type_code = ? AND (? OR address = ?)"),
                         {typeCode, !address.has_value(), address.value_or(0)}, error);
}

QList<RegisterEntry> SerialRegister::ReservedBy(const QString& station, const QString& slot, QString* error) {
    // text keeps an empty station or slot from binding as NULL, which would match no row.
    return reservedWhere(QStringLiteral("station = ? AND slot = ?"), {text(station), text(slot)}, error);
}

// condition is pasted into the SQL after the state test, and its values are bound in order; rows
// with the same reserved_at are ordered by number.
QList<RegisterEntry> SerialRegister::reservedWhere(const QString& condition, const QVariantList& values,
                                                   QString* error) {
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    QList<RegisterEntry> entries;
    if (!run(query,
             QStringLiteral("SELECT %1 FROM konf_serial_number WHERE state = 'reserved' AND %2"
                            " ORDER BY reserved_at, number")
                 .arg(EntryColumns, condition),
             values)) {
        // A failed read gives an empty list, the same as having no reserved numbers; only error
        // tells them apart.
        if (error)
            *error = failure(QStringLiteral("не прочитан"), query.lastError().text());
        return entries;
    }
    while (query.next())
        entries.append(entryOf(query));
    return entries;
}
