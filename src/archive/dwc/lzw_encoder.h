#pragma once
// DWC's LZW compression (see lzw_schedule.h), streaming: bytes go in through
// write() in pieces of any size, codes come out into a sink through a bounded
// buffer. While the table grows the parse is greedy: each code stands for
// the longest string the table holds. Once the table is full it goes on the
// same way (DWC's default), or writes the fewest codes there are for the rest
// of the member (lzw_frozen_parse.h, one of the two ways of DWC -B). Memory
// is fixed: the string table, one output buffer, and for the fewest codes
// the frozen parse's. One encoder serves many members in turn; begin() makes
// it new again at a cost that grows with the strings the last member made.

#include <cstdint>
#include <memory>
#include <span>

#include "archive/common/byte_stream.h"
#include "archive/dwc/lzw_code_writer.h"
#include "archive/dwc/lzw_encoder_table.h"
#include "archive/dwc/lzw_frozen_parse.h"

namespace archive::dwc {

class LzwEncoder {
public:
    enum class WhenFull { greedy, fewestCodes };

    // `whenFull` is what every stream does once its table is full, unless
    // setWhenFull() says otherwise for one.
    explicit LzwEncoder(WhenFull whenFull = WhenFull::greedy);
    LzwEncoder(const LzwEncoder&) = delete;
    LzwEncoder& operator=(const LzwEncoder&) = delete;

    // Starts a stream into `out`, forgetting everything of the one before.
    void begin(ByteSink& out);
    void write(std::span<const std::uint8_t> bytes);
    // Writes the last code and the padding bits and hands everything to the sink.
    void finish();

    // What this stream does once its table is full; only before it is.
    void setWhenFull(WhenFull whenFull);
    // From now on the codes are only counted, not written: what the sink
    // holds stays as it is, and streamSize() tells how large the whole
    // stream would be (its size depends on the count of codes only). Only
    // for a stream that stays greedy once its table is full.
    void countOnly() { counting_ = true; }
    // The bytes of the stream so far (after finish(), all of it), counted or written.
    std::uint64_t streamSize() const { return lzw::streamBytes(codes()); }
    // While the table grows: the codes written and the bytes they stand for.
    StreamProgress progress() const;

private:
    template <bool kGrowing, bool kCounting>
    std::size_t encode(const std::uint8_t* data, std::size_t size, std::size_t i);
    template <bool kGrowing>
    std::size_t encode(const std::uint8_t* data, std::size_t size, std::size_t i) {
        return counting_ ? encode<kGrowing, true>(data, size, i) : encode<kGrowing, false>(data, size, i);
    }
    std::uint64_t codes() const { return codes_.codes() + counted_; }

    EncoderTable table_;
    CodeWriter codes_;
    const WhenFull defaultWhenFull_;
    WhenFull whenFull_;                     // this stream's
    std::unique_ptr<FrozenParse> fewest_;   // made when first needed
    bool frozen_ = false;                   // the table is full
    bool counting_ = false;                 // countOnly()
    std::uint64_t counted_ = 0;             // codes counted, not written
    std::int32_t current_ = -1;             // code of the string being extended; -1 when none is
    std::uint64_t fed_ = 0;                 // bytes written into this stream
};

}  // namespace archive::dwc
