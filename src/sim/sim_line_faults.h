#pragma once
// Faults of the line itself, for the fault campaign: the answers of one device are spoilt in turn
// by every kind below, one kind per answer, so that a run meets each kind equally often.
#include "sim/sim_bus.h"

#include <array>
#include <cstdint>
#include <vector>

class SimLineFaults {
public:
    enum class Kind { None, Garbage, Half, BadCrc, Late, OtherAddress, Echo, Count };
    static const char* name(Kind kind);

    // Answers of the device at this address are spoilt; nothing else is touched.
    explicit SimLineFaults(uint8_t address) : address_(address) {}

    // The pieces that go on the line for one request and its answers, in order.
    std::vector<SimReply> apply(const QByteArray& request, const std::vector<SimReply>& replies);

    // How often each kind was injected.
    const std::array<int, int(Kind::Count)>& injected() const { return injected_; }

    // The late answer comes after the program's exchange window has closed the port.
    static constexpr int LateMs = 2600;

private:
    uint8_t address_;
    int next_ = 0;
    uint32_t noise_ = 0x2545F491;
    std::array<int, int(Kind::Count)> injected_{};
};
