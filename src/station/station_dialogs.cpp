#include "station/station_dialogs.h"

#include <utility>

void StationDialogs::record(const QString& text) {
    messages_ << text;
    if (OnRecorded)
        OnRecorded(text);
}

void StationDialogs::showMessage(const QString& text) {
    record(text);
}

BoxResult StationDialogs::messageBox(const QString& text, const QString&, BoxKind, BoxButtons buttons) {
    // The question the station asks itself about a number it has just reserved is no message of
    // the result: it is answered, not recorded.
    if (buttons != BoxButtons::Ok && !allowed_.isEmpty() && std::exchange(allowed_, QString()) == text)
        return BoxResult::Ok;
    record(text);
    if (buttons == BoxButtons::Ok)
        return BoxResult::Ok;
    return policy_ == ConfirmPolicy::Yes ? BoxResult::Ok : BoxResult::Cancel;
}

void StationDialogs::showError(const QString& text) {
    record(text);
}

QString StationDialogs::openFile(const FileDialogRequest&) {
    return {};
}

QString StationDialogs::saveFile(const FileDialogRequest&) {
    return {};
}

void StationDialogs::runDialog(QDialog&) {}

void StationDialogs::Clear() {
    messages_.clear();
    allowed_.clear();
}
