#include "link/echo_filter.h"

int EchoLength(const QByteArray& request, const QByteArray& received) {
    if (request.isEmpty() || received.isEmpty())
        return 0;
    if (received.startsWith(request))
        return static_cast<int>(request.size());
    if (request.startsWith(received))
        return static_cast<int>(received.size());
    return 0;
}

void EchoFilter::Expect(const QByteArray& request) {
    if (request.isEmpty()) {
        expected_.clear();
        held_.clear();
        return;
    }
    // Only the echo of the request just before is still worth waiting for; an older one that
    // never came never will.
    while (expected_.size() > 1) {
        expected_.pop_front();
        held_.clear();
    }
    expected_.push_back(request);
}

EchoFilter::Split EchoFilter::Take(const QByteArray& bytes) {
    Split split;
    QByteArray seen = held_ + bytes;
    held_.clear();
    while (!expected_.empty() && !seen.isEmpty()) {
        const QByteArray& request = expected_.front();
        const int n = EchoLength(request, seen);
        if (n == request.size()) {
            split.echoes.append(request);
            seen.remove(0, n);
            expected_.pop_front();
        } else if (n > 0) {
            held_ = seen;
            return split;
        } else {
            // Not this echo: the adapter did not hand this request back.
            expected_.pop_front();
        }
    }
    split.rest = seen;
    return split;
}

QByteArray EchoFilter::Release() {
    // With nothing held the quiet says nothing of the echo still expected: the next request may
    // have gone out before the line's quiet after the last echo was noticed.
    if (held_.isEmpty())
        return {};
    expected_.clear();
    QByteArray held;
    held.swap(held_);
    return held;
}
