/*
 * Spoils the answers of one device in a fixed rotation of fault kinds and counts how often each
 * kind is used. apply() passes every other answer through unchanged. Ahead of a spoilt answer it
 * may add extra pieces, either noise or the echoed request.
 */
#include "sim/sim_line_faults.h"

#include "link/frame.h"

const char* SimLineFaults::name(Kind kind) {
    switch (kind) {
    case Kind::None:
        return "none";
    case Kind::Garbage:
        return "garbage between answers";
    case Kind::Half:
        return "half answer";
    case Kind::BadCrc:
        return "wrong checksum";
    case Kind::Late:
        return "answer after the window";
    case Kind::OtherAddress:
        return "answer from another address";
    case Kind::Echo:
        return "request echoed first";
    case Kind::Count:
        break;
    }
    return "?";
}

std::vector<SimReply> SimLineFaults::apply(const QByteArray& request, const std::vector<SimReply>& replies) {
    std::vector<SimReply> out;
    for (const SimReply& reply : replies) {
        // Empty answers are passed on before their first byte is read.
        if (reply.bytes.isEmpty() || uint8_t(reply.bytes[0]) != address_) {
            out.push_back(reply);
            continue;
        }
        // The rotation includes None, which leaves the answer as it is; the eighth spoilt answer
        // starts the round again at None.
        const Kind kind = Kind(next_++ % int(Kind::Count));
        ++injected_[int(kind)];
        SimReply spoilt = reply;
        switch (kind) {
        case Kind::Garbage: {
            // A burst of noise well apart from the answer, so it ends as an answer of its own.
            SimReply noise;
            // Seven bytes come from a xorshift sequence with a fixed seed, so each run gives the
            // same noise.
            for (int i = 0; i < 7; ++i) {
                noise_ ^= noise_ << 13;
                noise_ ^= noise_ >> 17;
                noise_ ^= noise_ << 5;
                noise.bytes.append(char(noise_));
            }
            noise.delayMs = reply.delayMs;
            out.push_back(noise);
            // The answer follows the noise 40 ms later.
            spoilt.delayMs = reply.delayMs + 40;
            break;
        }
        case Kind::Half:
            spoilt.bytes.truncate(spoilt.bytes.size() / 2);
            break;
        case Kind::BadCrc:
            spoilt.bytes[spoilt.bytes.size() - 1] = char(~spoilt.bytes[spoilt.bytes.size() - 1]);
            break;
        case Kind::Late:
            // The delay is replaced, not added to.
            spoilt.delayMs = LateMs;
            break;
        case Kind::OtherAddress: {
            QByteArray body = spoilt.bytes.left(spoilt.bytes.size() - 2);
            // For an address of 255, address_ + 1 wraps to 0 when stored as a byte.
            body[0] = char(address_ + 1);
            const uint16_t crc = CalcCRC16(body);
            spoilt.bytes = body + char(crc & 0xFF) + char(crc >> 8);
            break;
        }
        case Kind::Echo:
            out.push_back(SimReply{request, 0, 0, 0});
            break;
        case Kind::None:
        case Kind::Count:
            break;
        }
        out.push_back(spoilt);
    }
    return out;
}
