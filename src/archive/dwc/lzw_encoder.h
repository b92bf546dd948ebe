#pragma once
// DWC's LZW compression (see lzw_schedule.h), streaming: bytes go in through
// write() in pieces of any size, codes come out into a sink through a bounded
// buffer. Memory is fixed: the string table and one output buffer.

#include <cstdint>
#include <span>
#include <vector>

#include "archive/common/byte_stream.h"

namespace archive::dwc {

class LzwEncoder {
public:
    explicit LzwEncoder(ByteSink& out);
    void write(std::span<const std::uint8_t> bytes);
    // Writes the last code and the padding bits; the encoder is done after it.
    void finish();

private:
    void emit(std::uint32_t code);
    void putBits(std::uint32_t value, unsigned width);
    void flushBuffer();
    std::uint32_t find(std::uint32_t key) const;   // code of a table string, or kNotFound
    void insert(std::uint32_t key, std::uint32_t code);

    static constexpr std::uint32_t kNotFound = UINT32_MAX;

    ByteSink& out_;
    // Open-addressed table of (prefix code << 8 | byte) + 1 -> code; 0 = empty slot.
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint16_t> codes_;
    std::uint32_t nextFree_;
    std::int32_t current_ = -1;        // code of the string being extended; -1 before the first byte
    std::uint64_t codesWritten_ = 0;
    unsigned width_;
    std::uint64_t bitBuffer_ = 0;
    unsigned bitCount_ = 0;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace archive::dwc
