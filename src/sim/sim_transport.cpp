#include "sim/sim_transport.h"

#include "sim/sim_timing.h"

#include <QTimer>
#include <cmath>

SimTransport::SimTransport(SimBus& bus) : bus_(bus) {}

OpenFailure SimTransport::open(const LineSettings& settings) {
    if (openFailure_ != OpenFailure::None)
        return openFailure_;
    settings_ = settings;
    open_ = true;
    ++openCount_;
    return OpenFailure::None;
}

void SimTransport::close() {
    if (!open_)
        return;
    open_ = false;
    ++generation_;
    ++closeCount_;
}

bool SimTransport::apply(const LineSettings& settings) {
    if (applyResult_)
        settings_ = settings;
    return applyResult_;
}

QStringList SimTransport::availablePorts(const QString& storedPort) const {
    if (unlisted_.contains(storedPort) && !ports_.contains(storedPort))
        return ports_ + QStringList{storedPort};
    return ports_;
}

bool SimTransport::write(const QByteArray& bytes) {
    if (!open_)
        return false;
    const double charMs = wireTime_ ? simCharMs(simBitsPerChar(settings_), settings_.baudRate) : 0;
    const double requestMs = bytes.size() * charMs;
    if (speedHeard_)
        bus_.lineBaud = settings_.baudRate;
    if (echo_)
        QTimer::singleShot(static_cast<int>(std::ceil(requestMs)) + echoLateMs_, Qt::PreciseTimer, &timers_,
                           [this, bytes, generation = generation_] { deliver(bytes, generation); });
    // Bytes are handed on as they arrive, as a port without latency does: those due within the
    // same millisecond together. An answer sent in chunks stands for an adapter that hands on
    // what it holds in reads: each chunk arrives whole.
    for (const SimReply& reply : bus_.submit(bytes)) {
        const auto dueMs = [&](int index) {
            return static_cast<int>(std::ceil(requestMs + simByteDueMs(reply, index, charMs)));
        };
        int index = 0;
        if (reply.chunkSize > 0) {
            // Each chunk follows the one before by its gap as the receiver sees it: a test process
            // held up by the machine takes each chunk in before the next is handed on.
            QList<std::pair<int, QByteArray>> chunks;
            int lastDue = 0;
            for (const QByteArray& piece : simPieces(reply)) {
                index += static_cast<int>(piece.size());
                chunks.append({dueMs(index - 1) - lastDue, piece});
                lastDue = dueMs(index - 1);
            }
            deliverChunks(chunks, generation_);
            continue;
        }
        for (const QByteArray& piece : simPieces(reply)) {
            for (int at = 0; at < piece.size();) {
                int end = at + 1;
                while (end < piece.size() && (reply.chunkSize > 0 || dueMs(index + end) == dueMs(index + at)))
                    ++end;
                QTimer::singleShot(dueMs(index + end - 1), Qt::PreciseTimer, &timers_,
                                   [this, part = piece.mid(at, end - at), generation = generation_] {
                                       deliver(part, generation);
                                   });
                at = end;
            }
            index += static_cast<int>(piece.size());
        }
    }
    return true;
}

void SimTransport::deliverChunks(QList<std::pair<int, QByteArray>> chunks, int generation) {
    if (chunks.isEmpty())
        return;
    const int afterMs = chunks.front().first;
    QTimer::singleShot(afterMs, Qt::PreciseTimer, &timers_, [this, chunks, generation]() mutable {
        deliver(chunks.takeFirst().second, generation);
        deliverChunks(chunks, generation);
    });
}

void SimTransport::deliver(const QByteArray& piece, int generation) {
    if (open_ && generation == generation_ && onReceived)
        onReceived(piece);
}

void SimTransport::deviceGone(const QString& systemText) {
    close();
    if (onFailure)
        onFailure(systemText);
}
