#pragma once
// The fixed prefix code of the distance symbols of method 11 (distilled),
// shared by the decoder and the test encoder.

#include <array>
#include <cstdint>

namespace archive::arc {

constexpr unsigned kDistillOffsetCodeMaxBits = 8;

struct DistillOffsetCode {
    std::uint8_t symbol = 0;
    std::uint8_t length = 0;  // bits
    std::uint8_t code = 0;    // bits as read, the first in bit 0
};

// The 64 codes, by symbol.
const std::array<DistillOffsetCode, 64>& distillOffsetCodes();

// For every 8-bit pattern (first bit read in bit 0), the code it starts with.
const std::array<DistillOffsetCode, 256>& distillOffsetLookup();

}  // namespace archive::arc
