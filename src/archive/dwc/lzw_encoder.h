#pragma once
// DWC's LZW compression (see lzw_schedule.h), streaming: bytes go in through
// write() in pieces of any size, codes come out into a sink through a bounded
// buffer. The parse is greedy: each code stands for the longest string the
// table holds. Memory is fixed: the string table and one output buffer. One
// encoder serves many members in turn; begin() makes it new again at a cost
// that grows with the strings the last member made, not with the table's size.

#include <cstdint>
#include <span>

#include "archive/common/byte_stream.h"
#include "archive/dwc/lzw_code_writer.h"
#include "archive/dwc/lzw_encoder_table.h"

namespace archive::dwc {

class LzwEncoder {
public:
    LzwEncoder() = default;
    LzwEncoder(const LzwEncoder&) = delete;
    LzwEncoder& operator=(const LzwEncoder&) = delete;

    // Starts a stream into `out`, forgetting everything of the one before.
    void begin(ByteSink& out);
    void write(std::span<const std::uint8_t> bytes);
    // Writes the last code and the padding bits and hands everything to the sink.
    void finish();

private:
    EncoderTable table_;
    CodeWriter codes_;
    std::int32_t current_ = -1;        // code of the string being extended; -1 before the first byte
};

}  // namespace archive::dwc
