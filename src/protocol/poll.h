#pragma once
// The poll and its chain: a register read of the device at a bus address, then, each after the
// answer before it, its identification, its clock and its date. The poll holds the line from its
// register read until the date has come or the exchange window has closed; the window's close
// ends the poll completely.
#include <QString>

class Dialogs;
class FrameSender;
class TTimer;
struct DecodedAnswer;
struct SharedState;

enum class PollStart { Sent, NotSent, OddAddress, EmptyAddress };

class Poll {
public:
    Poll(SharedState& state, FrameSender& sender, TTimer& timeOut, Dialogs& dialogs);

    // The first half of a click: false when another operation holds the line (refused). Otherwise
    // the poll is under way and its window armed before the address is looked at.
    bool Begin();
    // The second half, with the bus address as hex text: refuses an address of no whole byte or
    // none with its message, or sends the register read and starts the chain. Raises the errors of
    // the send (conversion, port).
    PollStart Start(const QString& addressHex);

    // The chain's step after each answer the decoder has read.
    void AnswerDecoded(const DecodedAnswer& answer);
    // The exchange window closed: a chain flag left set would make the next unrelated answer
    // decode as a step of a poll that is over.
    void WindowClosed();

private:
    SharedState& state_;
    FrameSender& sender_;
    TTimer& timeOut_;
    Dialogs& dialogs_;
};
