#pragma once
// A half-duplex adapter hears its own transmission: each request comes back ahead of its answer.
// The filter knows the last request and takes its echo off the front of what arrives; bytes that
// may still be the start of the echo are held until the rest of it comes.
#include <QByteArray>

// How many bytes at the start of what came back are the echo of the request: all of the request
// when it starts with it, all that came when it is the start of the request (the rest of the
// echo is still on its way), none otherwise.
int EchoLength(const QByteArray& request, const QByteArray& received);

class EchoFilter {
public:
    struct Split {
        QByteArray echo; // the part of the request handed back, when it came whole or broke off
        QByteArray rest; // what follows it: the answer's bytes
    };

    // The request just sent; an empty one (the adapter does not echo) expects nothing. Bytes held
    // of an earlier echo are forgotten.
    void Expect(const QByteArray& request);
    // Both parts are empty while what came so far may still be the echo.
    Split Take(const QByteArray& bytes);
    // The line went quiet in the middle of what looked like an echo; an echo never pauses, so
    // the held bytes were the start of an answer: they are given back and nothing is expected.
    // With nothing held, the echo still expected stays expected.
    QByteArray Release();

private:
    QByteArray pending_; // the part of the request still to come back
    QByteArray held_;    // what came back of it so far
};
