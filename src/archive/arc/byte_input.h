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

// Bits taken from each byte least-significant first, up to 56 at a time.
//
// A decoder reads through a local reader whose every function is inline and
// whose address is never passed on, so the compiler keeps its state in
// registers. A refill loads 8 bytes at once; when fewer are left in the
// buffer, the last ones move to its front and the source fills the rest, so
// the word load is the rule right up to the last 7 bytes of the stream.
class LsbBitReader {
public:
    // Reads `source` through `buffer` (of at least 8 bytes; see ByteInput), from its first bit.
    LsbBitReader(ByteSource& source, std::span<std::uint8_t> buffer)
        : source_(source), buffer_(buffer), cursor_(buffer.data()), end_(buffer.data()) {}

    // Buffers at least `count` bits (at most 56) when the input still has
    // them; returns how many are buffered.
    unsigned fill(unsigned count) {
        if (count_ < count) refill();
        return count_;
    }
    std::uint32_t peek(unsigned count) const { return peekMasked(maskOf(count)); }
    // The same with the mask of `count` bits made beforehand, for a loop
    // whose count rarely changes.
    std::uint32_t peekMasked(std::uint32_t mask) const { return static_cast<std::uint32_t>(bits_) & mask; }
    static constexpr std::uint32_t maskOf(unsigned count) { return static_cast<std::uint32_t>((std::uint64_t{1} << count) - 1); }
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
    // Bits consumed since the first.
    std::uint64_t position() const { return (before_ + static_cast<std::uint64_t>(cursor_ - buffer_.data())) * 8 - count_; }

private:
    void refill();
    void readMore();

    ByteSource& source_;
    std::span<std::uint8_t> buffer_;
    const std::uint8_t* cursor_;  // the next byte to move into bits_
    const std::uint8_t* end_;     // the end of what the buffer holds
    std::uint64_t before_ = 0;    // bytes taken from earlier fillings of the buffer
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

inline void LsbBitReader::refill() {
    static_assert(std::endian::native == std::endian::little, "the fast refill loads little-endian words");
    if (end_ - cursor_ < 8) readMore();
    if (end_ - cursor_ >= 8) {
        // Loads 8 bytes but keeps only whole bytes that fit; the bits above
        // count_ then hold the bytes that come next, so OR-ing them in again
        // later changes nothing.
        std::uint64_t word;
        std::memcpy(&word, cursor_, 8);
        bits_ |= word << count_;
        cursor_ += (63 - count_) >> 3;
        count_ |= 56;
        return;
    }
    while (count_ <= 56 && cursor_ < end_) {
        bits_ |= std::uint64_t{*cursor_++} << count_;
        count_ += 8;
    }
}

inline void LsbBitReader::readMore() {
    auto kept = static_cast<std::size_t>(end_ - cursor_);
    before_ += static_cast<std::uint64_t>(cursor_ - buffer_.data());
    std::memmove(buffer_.data(), cursor_, kept);
    cursor_ = buffer_.data();
    std::size_t size = kept;
    while (size < 8) {
        std::size_t count = source_.read(buffer_.subspan(size));
        if (count == 0) break;
        size += count;
    }
    end_ = cursor_ + size;
}

}  // namespace archive::arc
