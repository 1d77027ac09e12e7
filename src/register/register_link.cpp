#include "register/register_link.h"

#include <QFile>

RegisterLink::RegisterLink(const RegisterSettings& settings, const RegisterClaim& claim)
    : settings_(settings), claim_(claim) {}

RegisterLink::~RegisterLink() = default;

// Connected on first use and again after the server was lost: a station keeps working across a
// restart of the server without being started again.
QString RegisterLink::open() {
    if (register_ && register_->IsOpen())
        return {};
    if (downSince_.isValid() && downSince_.elapsed() < retryDownMs_)
        return downError_;
    register_ = std::make_unique<SerialRegister>(settings_);
    const QString error = register_->Open();
    if (!error.isEmpty()) {
        if (settings_.listsWhenDown) {
            downSince_.start();
            downError_ = error;
        }
        return error;
    }
    downSince_.invalidate();
    enterBacklog();
    QString unread;
    const QList<RegisterEntry> reserved = register_->ReservedBy(claim_.station, claim_.slot, &unread);
    if (unread.isEmpty()) {
        // Numbers still waiting in the backlog are in doubt as well.
        QList<RegisterEntry> inDoubt = reserved;
        for (const RegisterEntry& entry : std::as_const(inDoubt_))
            if (offline_.contains({entry.typeCode, entry.number}))
                inDoubt.append(entry);
        inDoubt_ = inDoubt;
    }
    return {};
}

void RegisterLink::CarryFrom(const RegisterLink& earlier) {
    if (earlier.claim_.station != claim_.station || earlier.claim_.slot != claim_.slot)
        return;
    inDoubt_ = earlier.inDoubt_;
    offline_ = earlier.offline_;
}

QString RegisterLink::reconnect() {
    register_.reset();
    return open();
}

void RegisterLink::settled(const QString& typeCode, int number) {
    inDoubt_.removeIf(
        [&](const RegisterEntry& entry) { return entry.typeCode == typeCode && entry.number == number; });
}

QString RegisterLink::unreachable(const QString& typeCode, int number, const RegisterClaim& claim,
                                  const QString& error) {
    if (!settings_.listsWhenDown || !backlog_)
        return error;
    if (offline_.contains({typeCode, number}))
        return {};
    // A number that cannot be kept for the register is not given at all.
    if (const QString failed = backlog_->Reserved(typeCode, number, claim); !failed.isEmpty())
        return error + QStringLiteral(" Список без регистра: ") + failed;
    offline_.insert({typeCode, number});
    notes_ << QStringLiteral("%1 %2 недоступен: номер %3 выдан только по списку и будет внесён в регистр, "
                             "когда сервер ответит")
                  .arg(RegisterMessagePrefix, settings_.ServerName())
                  .arg(number);
    return {};
}

QString RegisterLink::Reserve(const QString& typeCode, int number, int address) {
    RegisterClaim claim = claim_;
    claim.address = address;
    QString error = open();
    if (error.isEmpty()) {
        const RegisterResult result = register_->Reserve(typeCode, number, claim);
        if (result.ok())
            return {};
        // A connection the server cut still looks open: one new connection, one more try (the
        // same request again is no new reservation). What the server says then holds.
        error = reconnect();
        if (error.isEmpty())
            return register_->Reserve(typeCode, number, claim).error;
    }
    return unreachable(typeCode, number, claim, error);
}

RegisterResult RegisterLink::ReserveNext(const QString& typeCode, int lowest, int address) {
    RegisterClaim claim = claim_;
    claim.address = address;
    QString error = open();
    if (error.isEmpty()) {
        RegisterResult result = register_->ReserveNext(typeCode, lowest, claim);
        if (result.ok())
            return result;
        error = reconnect();
        if (error.isEmpty())
            return register_->ReserveNext(typeCode, lowest, claim);
    }
    if (const QString refused = unreachable(typeCode, lowest, claim, error); !refused.isEmpty())
        return {std::nullopt, refused};
    return {lowest, {}};
}

void RegisterLink::Sent(const QString& typeCode, int number, int address) {
    pending_ = Pending{typeCode, number, address};
}

bool RegisterLink::settleOffline(const QString& typeCode, int number, RegisterState to,
                                 const QString& reason) {
    if (!offline_.contains({typeCode, number}) || !backlog_)
        return false;
    if (const QString failed = backlog_->Settled(typeCode, number, to, reason); !failed.isEmpty()) {
        problem_ = failed;
        return true;
    }
    settled(typeCode, number);
    return true;
}

void RegisterLink::AnswerHeard(int address, const QString& function, const QString& exceptionCode) {
    const bool confirmed = function == QStringLiteral("30");
    if (!pending_ || pending_->address != address || (!confirmed && function != QStringLiteral("B0")))
        return;
    const Pending sent = *std::exchange(pending_, std::nullopt);
    const QString reason =
        confirmed ? QString()
                  : QStringLiteral("устройство отклонило запись: исключение %1").arg(exceptionCode);
    const RegisterState to = confirmed ? RegisterState::Given : RegisterState::Voided;
    if (settleOffline(sent.typeCode, sent.number, to, reason))
        return;
    if (const QString error = open(); !error.isEmpty()) {
        problem_ = error;
        keepInDoubt(sent);
        return;
    }
    const auto mark = [&] {
        return confirmed ? register_->MarkGiven(sent.typeCode, sent.number)
                         : register_->MarkVoided(sent.typeCode, sent.number, reason);
    };
    RegisterResult result = mark();
    // A connection the server cut while the request was on the line still looks open: one new
    // connection, one more try (a mark that reached the server before the cut is found made).
    if (!result.ok()) {
        const QString error = reconnect();
        result = error.isEmpty() ? mark() : RegisterResult{std::nullopt, error};
    }
    if (!result.ok()) {
        // The device answered, but the register could not be told: the number stays reserved.
        problem_ = result.error;
        keepInDoubt(sent);
    } else
        settled(sent.typeCode, sent.number);
}

QStringList RegisterLink::ReadBack(const QString& typeCode, int address, int serialShown) {
    QStringList changes;
    const auto changed = [&](int number, bool shown) {
        changes << (shown
                        ? QStringLiteral("Регистр: номер %1 выдан — устройство %2 показывает его")
                              .arg(number)
                              .arg(address)
                        : QStringLiteral("Регистр: номер %1 аннулирован — устройство %2 показывает номер %3")
                              .arg(number)
                              .arg(address)
                              .arg(serialShown));
    };
    const QString voidReason = QStringLiteral("устройство показывает номер %1").arg(serialShown);
    // Numbers given without the server are settled in the backlog, whether or not it is back.
    for (const RegisterEntry& entry : QList<RegisterEntry>(inDoubt_)) {
        if (entry.typeCode != typeCode || entry.claim.address != address ||
            !offline_.contains({entry.typeCode, entry.number}))
            continue;
        const bool shown = entry.number == serialShown;
        if (settleOffline(typeCode, entry.number, shown ? RegisterState::Given : RegisterState::Voided,
                          shown ? QString() : voidReason))
            changed(entry.number, shown);
    }
    if (const QString error = open(); !error.isEmpty()) {
        problem_ = error;
        changes_ += changes;
        return changes;
    }
    QString error;
    QList<RegisterEntry> reserved = register_->Reserved(typeCode, address, &error);
    // A connection the server cut still looks open: one new connection, one more read.
    if (!error.isEmpty()) {
        error = reconnect();
        if (error.isEmpty())
            reserved = register_->Reserved(typeCode, address, &error);
    }
    for (const RegisterEntry& entry : std::as_const(reserved)) {
        // Another station's reservation at the same address is its own to resolve.
        if (entry.claim.station != claim_.station || entry.claim.slot != claim_.slot)
            continue;
        const bool shown = entry.number == serialShown;
        const RegisterResult result = shown ? register_->MarkGiven(typeCode, entry.number)
                                            : register_->MarkVoided(typeCode, entry.number, voidReason);
        if (!result.ok()) {
            problem_ = result.error;
            continue;
        }
        settled(typeCode, entry.number);
        changed(entry.number, shown);
    }
    if (!error.isEmpty())
        problem_ = error;
    if (pending_ && pending_->address == address && pending_->typeCode == typeCode)
        pending_.reset();
    changes_ += changes;
    return changes;
}

QString RegisterLink::WindowClosed() {
    if (!pending_)
        return {};
    const Pending sent = *std::exchange(pending_, std::nullopt);
    keepInDoubt(sent);
    return QStringLiteral(
               "Регистр: номер %1 остаётся зарезервированным — устройство %2 не подтвердило запись; "
               "следующий опрос устройства проверит номер")
        .arg(sent.number)
        .arg(sent.address);
}

void RegisterLink::keepInDoubt(const Pending& sent) {
    settled(sent.typeCode, sent.number);
    RegisterEntry entry;
    entry.typeCode = sent.typeCode;
    entry.number = sent.number;
    entry.claim = claim_;
    entry.claim.address = sent.address;
    inDoubt_.append(entry);
}

QString RegisterLink::TakeLastProblem() {
    return std::exchange(problem_, QString());
}

void RegisterLink::enterBacklog() {
    if (!backlog_ || !QFile::exists(backlog_->Path()))
        return;
    int entered = 0;
    bool serverLost = false;
    const QString failed = backlog_->Drain([&](const BacklogEntry& entry) {
        const qsizetype notesBefore = notes_.size();
        if (serverLost || !enterOne(entry)) {
            serverLost = true;
            return false;
        }
        // A number named as taken twice has its own note.
        if (notes_.size() == notesBefore)
            ++entered;
        offline_.remove({entry.typeCode, entry.number});
        return true;
    });
    if (!failed.isEmpty())
        problem_ = failed;
    if (entered > 0)
        notes_ << QStringLiteral("%1 %2: внесено номеров, выданных без сервера: %3")
                      .arg(RegisterMessagePrefix, settings_.ServerName())
                      .arg(entered);
}

// False when the server was lost meanwhile: the entry stays in the backlog.
bool RegisterLink::enterOne(const BacklogEntry& entry) {
    const RegisterResult reserved = register_->Reserve(entry.typeCode, entry.number, entry.claim);
    if (!reserved.ok()) {
        QString unread;
        const std::optional<RegisterEntry> held = register_->Find(entry.typeCode, entry.number, &unread);
        if (!held)
            return false;
        // Entered before, and the backlog not written again since.
        if (held->claim.station == entry.claim.station && held->claim.slot == entry.claim.slot &&
            held->claim.job == entry.claim.job && held->claim.address == entry.claim.address)
            return true;
        // Another station took the number from the register while this one worked from its list:
        // one number in two devices, unless one of the writes failed. Said loudly, and kept in a
        // file beside the backlog so that it is not lost with the log.
        const QString conflict =
            QStringLiteral(
                "%1: номер %2 типа %3 выдан по списку, пока сервер был недоступен, но в регистре он уже "
                "есть (%4, станция %5, адрес %6) — проверьте, не выдан ли он дважды")
                .arg(RegisterMessagePrefix)
                .arg(entry.number)
                .arg(entry.typeCode, RegisterStateName(held->state), held->claim.station)
                .arg(held->claim.address);
        notes_ << conflict;
        QFile conflicts(backlog_->Path() + QStringLiteral(".conflicts"));
        if (conflicts.open(QIODevice::Append | QIODevice::Text)) {
            conflicts.write(QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + ' ' +
                            conflict.toUtf8() + '\n');
            conflicts.flush();
        }
        return true;
    }
    if (!entry.outcome)
        return true;
    const RegisterResult marked = *entry.outcome == RegisterState::Given
                                      ? register_->MarkGiven(entry.typeCode, entry.number)
                                      : register_->MarkVoided(entry.typeCode, entry.number, entry.reason);
    return marked.ok();
}
