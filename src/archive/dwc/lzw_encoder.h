#pragma once
// DWC's LZW compression (see lzw_schedule.h), streaming: bytes go in through
// write() in pieces of any size, codes come out into a sink through a bounded
// buffer. Memory is fixed: the string table and one output buffer. One
// encoder serves many members in turn; begin() makes it new again at a cost
// that grows with the strings the last member made, not with the table's size.

#include <cstdint>
#include <span>
#include <vector>

#include "archive/common/byte_stream.h"

namespace archive::dwc {

class LzwEncoder {
public:
    LzwEncoder();
    LzwEncoder(const LzwEncoder&) = delete;
    LzwEncoder& operator=(const LzwEncoder&) = delete;

    // Starts a stream into `out`, forgetting everything of the one before.
    void begin(ByteSink& out);
    void write(std::span<const std::uint8_t> bytes);
    // Writes the last code and the padding bits and hands everything to the sink.
    void finish();

private:
    void forgetStrings();
    void emit(std::uint32_t code);
    void putBits(std::uint32_t value, unsigned width);
    void flushBuffer();

    ByteSink* out_ = nullptr;
    // The string table. Strings of two bytes: pairs_[first << 8 | second] =
    // code, 0 = none. Longer ones: an open-addressed hash table of
    // ((prefix code << 8 | last byte) + 1) << 16 | code, 0 = empty slot.
    // placeOf_[code - 256] says where each string went, for forgetStrings().
    std::vector<std::uint16_t> pairs_;
    std::vector<std::uint64_t> slots_;
    std::vector<std::uint32_t> placeOf_;
    std::uint32_t nextFree_;
    std::int32_t current_ = -1;        // code of the string being extended; -1 before the first byte
    std::uint64_t codesWritten_ = 0;
    unsigned width_;
    std::uint64_t bitBuffer_ = 0;
    unsigned bitCount_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
};

}  // namespace archive::dwc
