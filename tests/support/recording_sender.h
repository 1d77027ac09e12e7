#pragma once
// A stand-in for the exchange: records each request it is given and sends nothing.
#include "link/exchange.h"
#include "link/line_use.h"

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
        return true;
    }
    LineUse& Line() override { return line; }

    std::vector<SentFrame> frames;
    LineUse line;
};
