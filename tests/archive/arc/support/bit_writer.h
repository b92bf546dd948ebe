#pragma once
// Bit packing for the test encoders: LSB first (squeezed, crunched, crushed,
// distilled) or MSB first (the 12-bit codes of the old crunch).

#include <cstdint>
#include <vector>

namespace arc_test {

class LsbBitWriter {
public:
    void write(std::uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            if (used_ == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (1u << used_));
            used_ = (used_ + 1) % 8;
        }
    }
    // Pads the current byte with zero bits.
    void alignToByte() { used_ = 0; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    unsigned used_ = 0;
};

class MsbBitWriter {
public:
    void write(std::uint32_t value, unsigned count) {
        for (unsigned i = count; i > 0; --i) {
            if (used_ == 0) bytes_.push_back(0);
            if ((value >> (i - 1)) & 1) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80u >> used_));
            used_ = (used_ + 1) % 8;
        }
    }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    unsigned used_ = 0;
};

}  // namespace arc_test
