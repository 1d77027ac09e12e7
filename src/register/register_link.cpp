#include "register/register_link.h"

RegisterLink::RegisterLink(const RegisterSettings& settings, const RegisterClaim& claim)
    : settings_(settings), claim_(claim) {}

RegisterLink::~RegisterLink() = default;

// Connected on first use and again after the server was lost: a station keeps working across a
// restart of the server without being started again.
QString RegisterLink::open() {
    if (register_ && register_->IsOpen())
        return {};
    register_ = std::make_unique<SerialRegister>(settings_);
    const QString error = register_->Open();
    if (error.isEmpty()) {
        QString unread;
        const QList<RegisterEntry> reserved = register_->ReservedBy(claim_.station, claim_.slot, &unread);
        if (unread.isEmpty())
            inDoubt_ = reserved;
    }
    return error;
}

void RegisterLink::settled(const QString& typeCode, int number) {
    inDoubt_.removeIf([&](const RegisterEntry& entry) { return entry.typeCode == typeCode && entry.number == number; });
}

bool RegisterLink::reconnect() {
    register_.reset();
    return open().isEmpty();
}

QString RegisterLink::Reserve(const QString& typeCode, int number, int address) {
    if (const QString error = open(); !error.isEmpty())
        return error;
    RegisterClaim claim = claim_;
    claim.address = address;
    RegisterResult result = register_->Reserve(typeCode, number, claim);
    // A connection the server cut still looks open: one new connection, one more try (the same
    // request again is no new reservation).
    if (!result.ok() && reconnect())
        result = register_->Reserve(typeCode, number, claim);
    return result.error;
}

RegisterResult RegisterLink::ReserveNext(const QString& typeCode, int lowest, int address) {
    if (const QString error = open(); !error.isEmpty())
        return {std::nullopt, error};
    RegisterClaim claim = claim_;
    claim.address = address;
    RegisterResult result = register_->ReserveNext(typeCode, lowest, claim);
    if (!result.ok() && reconnect())
        result = register_->ReserveNext(typeCode, lowest, claim);
    return result;
}

void RegisterLink::Sent(const QString& typeCode, int number, int address) {
    pending_ = Pending{typeCode, number, address};
}

void RegisterLink::AnswerHeard(int address, const QString& function, const QString& exceptionCode) {
    const bool confirmed = function == QStringLiteral("30");
    if (!pending_ || pending_->address != address || (!confirmed && function != QStringLiteral("B0")))
        return;
    const Pending sent = *std::exchange(pending_, std::nullopt);
    if (const QString error = open(); !error.isEmpty()) {
        problem_ = error;
        return;
    }
    const RegisterResult result =
        confirmed ? register_->MarkGiven(sent.typeCode, sent.number)
                  : register_->MarkVoided(sent.typeCode, sent.number,
                                          QStringLiteral("устройство отклонило запись: исключение %1").arg(exceptionCode));
    if (!result.ok())
        problem_ = result.error;
    else
        settled(sent.typeCode, sent.number);
}

QStringList RegisterLink::ReadBack(const QString& typeCode, int address, int serialShown) {
    QStringList changes;
    if (const QString error = open(); !error.isEmpty()) {
        problem_ = error;
        return changes;
    }
    QString error;
    for (const RegisterEntry& entry : register_->Reserved(typeCode, address, &error)) {
        // Another station's reservation at the same address is its own to resolve.
        if (entry.claim.station != claim_.station || entry.claim.slot != claim_.slot)
            continue;
        const bool shown = entry.number == serialShown;
        const RegisterResult result =
            shown ? register_->MarkGiven(typeCode, entry.number)
                  : register_->MarkVoided(typeCode, entry.number,
                                          QStringLiteral("устройство показывает номер %1").arg(serialShown));
        if (!result.ok()) {
            problem_ = result.error;
            continue;
        }
        settled(typeCode, entry.number);
        changes << (shown ? QStringLiteral("Регистр: номер %1 выдан — устройство %2 показывает его").arg(entry.number).arg(address)
                          : QStringLiteral("Регистр: номер %1 аннулирован — устройство %2 показывает номер %3")
                                .arg(entry.number)
                                .arg(address)
                                .arg(serialShown));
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
    settled(sent.typeCode, sent.number);
    RegisterEntry entry;
    entry.typeCode = sent.typeCode;
    entry.number = sent.number;
    entry.claim = claim_;
    entry.claim.address = sent.address;
    inDoubt_.append(entry);
    return QStringLiteral("Регистр: номер %1 остаётся зарезервированным — устройство %2 не подтвердило запись; "
                          "следующий опрос устройства проверит номер")
        .arg(sent.number)
        .arg(sent.address);
}

QString RegisterLink::TakeLastProblem() {
    return std::exchange(problem_, QString());
}
