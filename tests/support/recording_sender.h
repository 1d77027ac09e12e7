#pragma once
// A stand-in for the exchange: records each request it is given and sends nothing; it can stand
// for a port that fails or refuses the bytes.
#include "link/exchange.h"
#include "link/line_use.h"
#include "platform/errors.h"

#include <QString>
#include <vector>

struct SentFrame {
    QString address, function, data;
    bool operator==(const SentFrame&) const = default;
};

class RecordingSender : public FrameSender {
public:
    bool SendFrame(const QString& address, const QString& function, const QString& data) override {
        frames.push_back({address, function, data});
        if (!failure.isEmpty())
            throw ECommsError(failure);
        return !refuse;
    }
    LineUse& Line() override { return line; }

    std::vector<SentFrame> frames;
    LineUse line;
    // Raised as the port's error when not empty.
    QString failure;
    // The port took nothing (request too long, write refused).
    bool refuse = false;
};
