#pragma once
// Lays LZW codes out as a DWC stream does (lzw_schedule.h): most significant
// bit first, each code as wide as the schedule says, a 3-bit control field of
// zeros before the 257th code and every 512th after it, zero bits to the end
// of the last byte. Every code stores its whole bytes at once, with no branch
// on how many bits are waiting, and a bounded buffer goes to the sink.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "archive/common/byte_stream.h"
#include "archive/dwc/lzw_schedule.h"

namespace archive::dwc {

class CodeWriter {
public:
    CodeWriter() : buffer_(new std::uint8_t[kFlushAt + kSlack]) {}

    // Starts a stream into `out`.
    void begin(ByteSink& out) {
        out_ = &out;
        bits_ = 0;
        pending_ = 0;
        used_ = 0;
        codes_ = 0;
        width_ = lzw::kMinWidth;
        untilControl_ = lzw::kFirstControlAfter + 1;
    }

    void put(std::uint32_t code) {
        if (--untilControl_ == 0) controlField();
        ++codes_;
        bits_ = (bits_ << width_) | code;
        pending_ += width_;
        // The pending bits, most significant first, as the next 8 bytes; only
        // the whole ones count (the rest is stored again with the next code).
        std::uint64_t word = byteSwap(bits_ << (64 - pending_));
        std::memcpy(buffer_.get() + used_, &word, sizeof word);
        used_ += pending_ >> 3;
        pending_ &= 7;
        if (used_ >= kFlushAt) flush();
    }

    // Codes written since begin().
    std::uint64_t codes() const { return codes_; }

    // Pads the last byte with zeros and hands everything to the sink.
    void finish() {
        if (pending_ > 0) buffer_[used_++] = static_cast<std::uint8_t>(bits_ << (8 - pending_));
        pending_ = 0;
        flush();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    static constexpr std::size_t kSlack = 8;   // room for the 8-byte store past kFlushAt

    static std::uint64_t byteSwap(std::uint64_t value) {
        static_assert(std::endian::native == std::endian::little, "codes are stored as little-endian words, byte-swapped");
        return __builtin_bswap64(value);
    }

    // Every width change falls on a control field, so the width is worked out here only.
    void controlField() {
        bits_ <<= lzw::kControlFieldBits;
        pending_ += lzw::kControlFieldBits;
        width_ = lzw::codeWidth(codes_ + 1);
        untilControl_ = lzw::kControlPeriod;
    }

    void flush() {
        // The bits still pending are stored again with the next code.
        if (used_ > 0) out_->write({buffer_.get(), used_});
        used_ = 0;
    }

    ByteSink* out_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint64_t bits_ = 0;        // the low `pending_` bits are not yet in whole bytes
    unsigned pending_ = 0;
    std::size_t used_ = 0;
    std::uint64_t codes_ = 0;
    unsigned width_ = lzw::kMinWidth;
    std::uint64_t untilControl_ = 0;   // codes until the next control field, counting the one it precedes
};

}  // namespace archive::dwc
