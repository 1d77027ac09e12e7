/*
 * Grants the serial line to one user at a time; Take and Give emit heldChanged only when the
 * holder changes, and each refusal emits refused with the holder, which BusyText words. After Shut
 * every Take and Refuse refuses, even on a free line, where refused carries None and BusyText
 * gives empty text.
 */
#include "link/line_use.h"

bool LineUse::Take(LineUser user) {
    if (shut_ || !FreeFor(user)) {
        emit refused(holder_);
        return false;
    }
    // The holder taking the line again succeeds without a second signal.
    if (holder_ == user)
        return true;
    holder_ = user;
    emit heldChanged(true);
    return true;
}

void LineUse::Give(LineUser user) {
    if (holder_ != user || user == LineUser::None)
        return;
    holder_ = LineUser::None;
    emit heldChanged(false);
}

bool LineUse::Refuse(LineUser user) {
    if (!shut_ && FreeFor(user))
        return false;
    emit refused(holder_);
    return true;
}

void LineUse::Shut() {
    shut_ = true;
}

QString LineUse::BusyText(LineUser holder) {
    switch (holder) {
    case LineUser::Poll:
        return QStringLiteral("Линия занята: идёт опрос.");
    case LineUser::Write:
        return QStringLiteral("Линия занята: идёт запись в датчик.");
    case LineUser::Scan:
        return QStringLiteral("Линия занята: идёт поиск устройств.");
    case LineUser::Upload:
        return QStringLiteral("Линия занята: идёт загрузка прошивки.");
    case LineUser::None:
        break;
    }
    return {};
}
