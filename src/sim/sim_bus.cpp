/*
 * Routes each request frame to the simulated devices that hear it and collects their answers,
 * shaped by each device's fault settings. submit() records the frame and drops it when the
 * checksum test fails. It then picks the addressed devices by speed and address and lets each one
 * handle the frame. Broadcast frames are handled but never answered.
 */
#include "sim/sim_bus.h"

#include "link/frame.h"
#include "sim/sim_speed.h"

SimDevice& SimBus::addDevice(uint8_t address, SimModel model, uint32_t serial) {
    devices_.push_back(std::make_unique<SimDevice>(address, model, serial));
    return *devices_.back();
}

SimDevice* SimBus::device(uint8_t address) const {
    for (const auto& d : devices_)
        if (d->address == address)
            return d.get();
    return nullptr;
}

std::vector<SimReply> SimBus::submit(const QByteArray& frame) {
    requests_.append(frame);
    std::vector<SimReply> replies;
    if (!AnswerChecksumOk(frame))
        return replies;
    const auto address = static_cast<uint8_t>(frame[0]);
    const auto function = static_cast<uint8_t>(frame[1]);

    // Decide who is addressed before any of them acts, since a write can change an address.
    std::vector<SimDevice*> addressed;
    for (const auto& d : devices_) {
        // A device hears the frame only when its speed code maps to the line's baud, or when the
        // line has no speed.
        const bool hears = lineBaud == 0 || simBaudOfSpeedCode(d->speedCode) == lineBaud;
        if (hears && (address == Broadcast || d->address == address))
            addressed.push_back(d.get());
    }

    for (SimDevice* d : addressed) {
        const bool faulty = d->faults.hits(function);
        // A silenced device skips handle(), so any write it was sent is not applied either.
        if (faulty && d->faults.noAnswer)
            continue;
        auto answer = d->handle(frame);
        if (address == Broadcast || !answer)
            continue;
        SimReply reply{*answer, d->reactionMs, 0, 0};
        if (faulty) {
            reply.delayMs += d->faults.lateMs;
            reply.chunkSize = d->faults.chunkSize;
            reply.chunkGapMs = d->faults.chunkGapMs;
            // Inverting the last byte leaves a frame whose checksum no longer matches.
            if (d->faults.badCrc)
                reply.bytes[reply.bytes.size() - 1] = static_cast<char>(~reply.bytes.back());
        }
        replies.push_back(reply);
    }
    return replies;
}
