#pragma once
// CRC-16/ARC: polynomial 0x8005 reflected (0xA001), initial value 0, no final
// XOR. ARC checks it over a member's original bytes, DWC over its compressed
// bytes; the arithmetic is the same.

#include <cstddef>
#include <cstdint>
#include <span>

#include "archive/common/byte_stream.h"

namespace archive {

class Crc16 {
public:
    void update(std::span<const std::uint8_t> bytes);
    void update(std::uint8_t byte) { value_ = static_cast<std::uint16_t>((value_ >> 8) ^ table()[(value_ ^ byte) & 0xFF]); }
    std::uint16_t value() const { return value_; }

    static std::uint16_t of(std::span<const std::uint8_t> bytes);

private:
    static const std::uint16_t* table();
    std::uint16_t value_ = 0;
};

// Keeps only the CRC-16 of what passes: a member's decoded contents, checked
// without writing them anywhere.
class Crc16Sink : public ByteSink {
public:
    void write(std::span<const std::uint8_t> bytes) override { crc_.update(bytes); }
    std::uint16_t value() const { return crc_.value(); }

private:
    Crc16 crc_;
};

}  // namespace archive
