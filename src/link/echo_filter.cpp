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
    pending_ = request;
    held_.clear();
}

EchoFilter::Split EchoFilter::Take(const QByteArray& bytes) {
    if (pending_.isEmpty())
        return {{}, bytes};
    const QByteArray request = held_ + pending_;
    const QByteArray seen = held_ + bytes;
    const int n = EchoLength(request, seen);
    if (n == seen.size() && n < request.size()) {
        held_ = seen;
        pending_ = request.mid(n);
        return {};
    }
    held_.clear();
    pending_.clear();
    return {seen.left(n), seen.mid(n)};
}

QByteArray EchoFilter::Release() {
    // With nothing held the quiet says nothing of the echo still expected: the next request may
    // have gone out before the line's quiet after the last echo was noticed.
    if (held_.isEmpty())
        return {};
    pending_.clear();
    QByteArray held;
    held.swap(held_);
    return held;
}
