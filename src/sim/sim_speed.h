#pragma once
// The line speeds a device of the family can run at, by the speed code of its register 0001.
#include <array>
#include <cstdint>
#include <optional>

inline constexpr std::array<int, 8> SimSpeeds = {1200, 2400, 4800, 9600, 19200, 38400, 115200, 230400};

// The speed of a code 01..08; 0 for any other code.
constexpr int simBaudOfSpeedCode(uint8_t code) {
    return code >= 1 && code <= SimSpeeds.size() ? SimSpeeds[code - 1] : 0;
}

// The code of a speed; nothing for a speed the devices cannot run at.
constexpr std::optional<uint8_t> simSpeedCodeOfBaud(int baud) {
    for (std::size_t i = 0; i < SimSpeeds.size(); ++i)
        if (SimSpeeds[i] == baud)
            return static_cast<uint8_t>(i + 1);
    return std::nullopt;
}
