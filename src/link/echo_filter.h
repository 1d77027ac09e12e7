#pragma once
// A half-duplex adapter hears its own transmission: each request comes back ahead of its answer.
// The filter knows the requests whose echo is still to come and takes each echo off the front of
// what arrives; bytes that may still be the start of an echo are held until the rest of it comes.
#include <QByteArray>
#include <QList>
#include <deque>

// How many bytes at the start of what came back are the echo of the request: all of the request
// when it starts with it, all that came when it is the start of the request (the rest of the
// echo is still on its way), none otherwise.
int EchoLength(const QByteArray& request, const QByteArray& received);

class EchoFilter {
public:
    struct Split {
        QList<QByteArray> echoes; // each request handed back whole, in the order they came
        QByteArray rest;          // what follows them: the answer's bytes
    };

    // The request just sent; an empty one (the adapter does not echo) expects nothing and
    // forgets every echo still expected. The echo of the request before stays expected ahead of
    // this one while none or only part of it has come: a reader that falls behind (a busy
    // computer) may find it only after the next request has gone out.
    void Expect(const QByteArray& request);
    // The rest is empty while what came so far may still be an echo.
    Split Take(const QByteArray& bytes);
    // The line went quiet in the middle of what looked like an echo; an echo never pauses, so
    // the held bytes were the start of an answer: they are given back and nothing is expected.
    // With nothing held, the echo still expected stays expected.
    QByteArray Release();

private:
    // Echoes still to come, oldest first: at most the last request's and the one before it.
    std::deque<QByteArray> expected_;
    QByteArray held_; // what came back so far of the oldest
};
