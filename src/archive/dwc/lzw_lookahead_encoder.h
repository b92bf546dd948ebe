#pragma once
// DWC's LZW compression parsed for fewer codes (one of the two ways of DWC
// -B). The stream is an ordinary DWC stream (lzw_schedule.h) that any reader
// decodes; only the choice of strings differs from the greedy encoder's:
//
//  - while the table grows, a shorter string is taken only when the string
//    after it then reaches at least `gain` bytes further than the best
//    choice so far, trying up to `candidates` lengths from the longest down.
//    Each code still makes the decoder's entry: the string just written plus
//    the next string's first byte, which for a shorter string is one the
//    table holds already (the decoder then holds it twice);
//  - once the table is full, the fewest codes there are for the rest of the
//    member (lzw_frozen_parse.h).
//
// It reads ahead of the string it writes by at most three times the longest
// string in the table (under 49 KiB), so memory is bounded whatever the
// member's size.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "archive/common/byte_stream.h"
#include "archive/dwc/lzw_code_writer.h"
#include "archive/dwc/lzw_encoder_table.h"
#include "archive/dwc/lzw_frozen_parse.h"

namespace archive::dwc {

class LookaheadLzwEncoder {
public:
    struct Lookahead {
        std::uint32_t gain;
        std::uint32_t candidates;
    };
    // What DWC -B uses (measured on DOS-era collections: a gain of 3 bytes
    // pays where 2 often costs more than it saves; 3 candidates find all but
    // 0.06% of what 8 save, at 5% less time).
    static constexpr Lookahead kBest{3, 3};

    explicit LookaheadLzwEncoder(Lookahead lookahead = kBest);
    LookaheadLzwEncoder(const LookaheadLzwEncoder&) = delete;
    LookaheadLzwEncoder& operator=(const LookaheadLzwEncoder&) = delete;

    // Starts a stream into `out`, forgetting everything of the one before.
    void begin(ByteSink& out);
    void write(std::span<const std::uint8_t> bytes);
    // Writes the remaining codes and the padding bits and hands everything to the sink.
    void finish();

    // While the table grows: the codes written and the bytes they stand for.
    StreamProgress progress() const { return {codes_.codes(), fed_ - (end_ - start_)}; }

private:
    struct Match {
        std::uint32_t node = 0;    // the code of the string found
        std::uint32_t length = 0;  // its length
    };

    void encodeGrowing(bool final);
    std::uint32_t lookahead(std::size_t at, const Match& longest);
    Match matchReaching(std::size_t at, std::uint64_t atLeast) const;
    Match longestMatch(std::size_t at) const;
    std::uint32_t prefixOf(Match match, std::uint32_t length) const;
    void addString(std::uint32_t prefix, std::uint8_t byte);

    EncoderTable table_;
    CodeWriter codes_;
    FrozenParse frozen_;
    const Lookahead lookahead_;
    bool full_ = false;   // the table is full: the frozen parse has the rest
    std::uint64_t fed_ = 0;   // bytes written into this stream

    // The input not yet encoded while the table grows, window_[start_] to window_[end_].
    std::vector<std::uint8_t> window_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;

    // For each string in the table: its prefix, its length, and the
    // two-byte string it begins with; for each two-byte string, the length
    // of the longest string that begins with it (for giving up early on a
    // lookahead).
    std::unique_ptr<std::uint16_t[]> parent_;
    std::unique_ptr<std::uint16_t[]> length_;
    std::unique_ptr<std::uint16_t[]> pairOf_;
    std::unique_ptr<std::uint16_t[]> longestAfterPair_;
    std::uint32_t longestString_ = 1;

    Match next_;   // the longest match at window_[start_], when already known
};

}  // namespace archive::dwc
