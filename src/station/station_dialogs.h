#pragma once
// The message seam of a program without a window: every text the window would show in a box is
// recorded (it becomes the result's message and a line of the exchange log), and a question is
// answered by the policy the station was started with. No file dialog and none of the window's
// own dialogs exist here: a file is always named on the command line.
#include "platform/dialogs.h"

#include <QString>
#include <QStringList>
#include <functional>

// How a question ("number already given, write again?") is answered with nobody at the station.
enum class ConfirmPolicy { No, Yes };

class StationDialogs : public Dialogs {
public:
    explicit StationDialogs(ConfirmPolicy policy = ConfirmPolicy::No) : policy_(policy) {}

    void showMessage(const QString& text) override;
    // A box with OK alone is acknowledged; OK/Cancel is answered by the policy, or OK once for the
    // text allowed by AllowOnce.
    BoxResult messageBox(const QString& text, const QString& caption, BoxKind kind,
                         BoxButtons buttons) override;
    void showError(const QString& text) override;
    // Cancelled: nobody is there to pick a file.
    QString openFile(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    // The core never asks for these; a station has no window to run them in.
    void runDialog(QDialog& dialog) override;

    // The next question with exactly this text is answered OK whatever the policy: the station
    // asks it about a number it has just reserved itself.
    void AllowOnce(const QString& question) { allowed_ = question; }

    // Every text shown since the last Clear, in order.
    const QStringList& Messages() const { return messages_; }
    void Clear();

    // Called with each text as it is recorded.
    std::function<void(const QString&)> OnRecorded;

private:
    void record(const QString& text);

    ConfirmPolicy policy_;
    QString allowed_;
    QStringList messages_;
};
