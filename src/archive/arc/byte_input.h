#pragma once
// The LSB-first bit reader that the squeezed, crunched, squashed, crushed
// and distilled streams share.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "archive/common/byte_input.h"

namespace archive::arc {

using archive::ByteInput;

// Bits taken from each byte least-significant first, up to 57 at a time.
class LsbBitReader {
public:
    // Reads `source` through `buffer` (see ByteInput), from its first bit.
    LsbBitReader(ByteSource& source, std::span<std::uint8_t> buffer) : input_(source, buffer) {}

    // Buffers at least `count` bits (at most 57) when the input still has
    // them; returns how many are buffered.
    unsigned fill(unsigned count) {
        if (count_ < count) refill();
        return count_;
    }
    std::uint32_t peek(unsigned count) const { return static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << count) - 1)); }
    void consume(unsigned count) {
        bits_ >>= count;
        count_ -= count;
    }
    // Reads `count` bits (at most 32) into `value`; false when the input ends first.
    bool read(unsigned count, std::uint32_t& value) {
        if (fill(count) < count) return false;
        value = peek(count);
        consume(count);
        return true;
    }
    unsigned buffered() const { return count_; }

private:
    void refill();
    ByteInput input_;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

inline void LsbBitReader::refill() {
    static_assert(std::endian::native == std::endian::little, "the fast refill loads little-endian words");
    while (count_ <= 56) {
        auto bytes = input_.available();
        if (bytes.empty()) return;
        if (bytes.size() >= 8) {
            // Loads 8 bytes but keeps only whole bytes that fit; the bits above
            // count_ then hold the bytes that come next, so OR-ing them in again
            // later changes nothing.
            std::uint64_t word;
            std::memcpy(&word, bytes.data(), 8);
            bits_ |= word << count_;
            unsigned taken = (63 - count_) >> 3;
            input_.consume(taken);
            count_ += taken * 8;
            return;
        }
        bits_ |= std::uint64_t{bytes[0]} << count_;
        input_.consume(1);
        count_ += 8;
    }
}

}  // namespace archive::arc
