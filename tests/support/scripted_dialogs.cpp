/*
 * Implements the test double. Each Dialogs call becomes a Call passed to record, which stores it
 * and runs OnShown before the method takes its answer from a queue, so answers are used in the
 * order the boxes close. messages and lastMessage filter the history to the three message kinds.
 */
#include "scripted_dialogs.h"

namespace {

// File dialogs are not message boxes and are left out.
bool isBox(const ScriptedDialogs::Call& call) {
    using Kind = ScriptedDialogs::CallKind;
    return call.kind == Kind::Message || call.kind == Kind::Box || call.kind == Kind::Error;
}

ScriptedDialogs::Call makeCall(ScriptedDialogs::CallKind kind, const QString& text) {
    ScriptedDialogs::Call call;
    call.kind = kind;
    call.text = text;
    return call;
}

// An empty queue gives the fallback: Ok for boxes, an empty string (cancelled) for file dialogs.
template <typename T> T takeOr(QQueue<T>& queue, T fallback) {
    return queue.isEmpty() ? fallback : queue.dequeue();
}

} // namespace

// The call is stored before OnShown runs, so inside the callback calls() already includes it.
void ScriptedDialogs::record(const Call& call) {
    calls_.push_back(call);
    // The callback gets its own copy: a box it shows in turn may move the stored calls.
    if (OnShown)
        OnShown(call);
}

void ScriptedDialogs::showMessage(const QString& text) {
    record(makeCall(CallKind::Message, text));
}

BoxResult ScriptedDialogs::messageBox(const QString& text, const QString& caption, BoxKind kind,
                                      BoxButtons buttons) {
    Call call = makeCall(CallKind::Box, text);
    call.caption = caption;
    call.boxKind = kind;
    call.buttons = buttons;
    record(call);
    // The answer is dequeued only after OnShown returns, so a box opened from inside the callback
    // takes the earlier queued answer.
    return takeOr(boxAnswers_, BoxResult::Ok);
}

void ScriptedDialogs::showError(const QString& text) {
    Call call = makeCall(CallKind::Error, text);
    // showError is recorded with the error kind and no caption; showMessage keeps the default
    // Information kind.
    call.boxKind = BoxKind::Error;
    record(call);
}

QString ScriptedDialogs::openFile(const FileDialogRequest& request) {
    // For a file dialog the request's file name is stored as the call's text.
    Call call = makeCall(CallKind::OpenFile, request.fileName);
    call.request = request;
    record(call);
    return takeOr(openAnswers_, QString());
}

QString ScriptedDialogs::saveFile(const FileDialogRequest& request) {
    Call call = makeCall(CallKind::SaveFile, request.fileName);
    call.request = request;
    record(call);
    return takeOr(saveAnswers_, QString());
}

QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Call& call : calls_)
        if (isBox(call))
            texts << call.text;
    return texts;
}

QString ScriptedDialogs::lastMessage() const {
    // Searches from the newest call back; empty when no box was shown.
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (isBox(*it))
            return it->text;
    return {};
}

void ScriptedDialogs::runDialog(QDialog& dialog) {
    // The count rises even without OnDialog; the dialog is then left as given.
    ++dialogsRun_;
    if (OnDialog)
        OnDialog(dialog);
}
