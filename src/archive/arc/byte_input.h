#pragma once
// Buffered reading of a member's compressed bytes, and the LSB-first bit
// reader that the squeezed, crunched, squashed, crushed and distilled streams
// share.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "archive/common/byte_stream.h"

namespace archive::arc {

class ByteInput {
public:
    static constexpr std::size_t kBufferSize = 1 << 16;
    explicit ByteInput(ByteSource& source) : source_(source), bytes_(kBufferSize) {}

    // The bytes buffered now, refilling first when none are; empty at the end.
    std::span<const std::uint8_t> available() {
        if (begin_ == end_) refill();
        return {bytes_.data() + begin_, end_ - begin_};
    }
    void consume(std::size_t count) { begin_ += count; }

    // The next byte, or -1 at the end.
    int get() {
        if (begin_ == end_ && !refill()) return -1;
        return bytes_[begin_++];
    }

private:
    bool refill() {
        begin_ = 0;
        end_ = source_.read(bytes_);
        return end_ > 0;
    }
    ByteSource& source_;
    std::vector<std::uint8_t> bytes_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// Bits taken from each byte least-significant first, up to 57 at a time.
class LsbBitReader {
public:
    explicit LsbBitReader(ByteSource& source) : input_(source) {}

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
