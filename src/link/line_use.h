#pragma once
// The serial line has one user at a time. An operation that needs it for longer than one request
// and its answer (an upload, a bus scan, a poll's chain, a write with a pause between its frames)
// holds it; nothing else that sends may start meanwhile. Controls that would send are disabled
// while it is held, and their handlers refuse as well, for a press already queued.
#include <QObject>
#include <QString>

enum class LineUser { None, Poll, Write, Scan, Upload };

class LineUse : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool Held() const { return holder_ != LineUser::None; }
    LineUser Holder() const { return holder_; }
    // Whether an action of this user may start now: the line is free, or the user holds it already.
    bool FreeFor(LineUser user) const { return !Held() || holder_ == user; }

    // False, with refused(), when another user holds the line.
    bool Take(LineUser user);
    // Gives the line back when this user holds it; does nothing otherwise.
    void Give(LineUser user);
    // For a handler that starts a send: true, with refused(), when the line is held.
    bool Refuse(LineUser user = LineUser::None);

    // The window is closing: nothing may be sent any more, whoever is still running.
    void Shut();
    bool IsShut() const { return shut_; }

    // What the line is held for, as the status bar says it.
    static QString BusyText(LineUser holder);

signals:
    void heldChanged(bool held);
    void refused(LineUser holder);

private:
    LineUser holder_ = LineUser::None;
    bool shut_ = false;
};

// Holds the line for one scope; Held() tells whether it was granted.
class LineHold {
public:
    LineHold(LineUse& line, LineUser user)
        : line_(line), user_(user), owns_(line.Holder() != user), held_(line.Take(user)) {}
    ~LineHold() {
        // A hold taken inside another of the same user leaves the line to the outer one.
        if (held_ && owns_)
            line_.Give(user_);
    }
    LineHold(const LineHold&) = delete;
    LineHold& operator=(const LineHold&) = delete;
    bool Held() const { return held_; }

private:
    LineUse& line_;
    LineUser user_;
    bool owns_;
    bool held_;
};
