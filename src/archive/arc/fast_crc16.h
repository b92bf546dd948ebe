#pragma once
// CRC-16/ARC sixteen bytes at a time ("slicing by 16"): the same value as
// archive::Crc16, several times faster on large members, where the
// byte-at-a-time table would be the slowest step of stored and packed
// members.

#include <cstdint>
#include <span>

namespace archive::arc {

class FastCrc16 {
public:
    void update(std::span<const std::uint8_t> bytes);
    std::uint16_t value() const { return value_; }

private:
    std::uint16_t value_ = 0;
};

}  // namespace archive::arc
