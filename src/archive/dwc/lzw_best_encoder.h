#pragma once
// DWC's LZW compression parsed for fewer codes (DWC -B). The stream is an
// ordinary DWC stream (lzw_schedule.h) that any reader decodes; only the
// choice of strings differs from the greedy encoder's:
//
//  - once the table is full it never changes again, and each string is chosen
//    so that the string after it reaches furthest (the longest of equals).
//    The table holds every prefix of its strings, so this writes the fewest
//    codes there are for the rest of the member (each code is then 14 bits);
//  - while the table grows (Growth::lookahead), a shorter string is taken
//    only when the string after it then reaches at least two bytes further
//    than the best choice so far, trying the lengths from the longest down.
//    Each code still makes the decoder's entry: the string just written plus
//    the next string's first byte, which for a shorter string is one the
//    table holds already (the decoder then holds it twice).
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

namespace archive::dwc {

class BestLzwEncoder {
public:
    enum class Growth { greedy, lookahead };

    explicit BestLzwEncoder(Growth growth);
    BestLzwEncoder(const BestLzwEncoder&) = delete;
    BestLzwEncoder& operator=(const BestLzwEncoder&) = delete;

    // Starts a stream into `out`, forgetting everything of the one before.
    void begin(ByteSink& out);
    void write(std::span<const std::uint8_t> bytes);
    // Writes the remaining codes and the padding bits and hands everything to the sink.
    void finish();

private:
    struct Match {
        std::uint32_t node = 0;    // the code of the string found
        std::uint32_t length = 0;  // its length
    };

    void encodeGrowing(bool final);
    void encodeFrozen(bool final);
    void startFrozen();
    std::uint32_t lookahead(std::size_t at, const Match& longest);
    std::uint64_t reachOf(std::size_t at, std::uint64_t atLeast, std::uint32_t extraNode);
    Match longestMatch(std::size_t at) const;
    std::uint32_t prefixOf(Match match, std::uint32_t length) const;
    void addString(std::uint32_t prefix, std::uint8_t byte, bool knownAbsent);
    void scanTo(std::size_t position);
    bool mayExtend(std::uint32_t node, std::uint32_t byte) const { return (extensions_[node] >> (byte & 63)) & 1; }

    EncoderTable table_;
    CodeWriter codes_;
    const Growth growth_;

    // The input not yet encoded, window_[start_] to window_[end_], and what
    // was made of it: scan_[e], in the frozen table, is the longest string
    // in the table that ends at e (and starts at or after the frozen part).
    std::vector<std::uint8_t> window_;
    std::vector<std::uint16_t> scan_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;

    // For each string in the table: its prefix, its last byte, its length;
    // while the table grows, the length of its longest extension (for giving
    // up early on a lookahead); once frozen, its longest proper suffix in the
    // table (Aho-Corasick's failure link).
    std::unique_ptr<std::uint16_t[]> parent_;
    std::unique_ptr<std::uint8_t[]> last_;
    std::unique_ptr<std::uint16_t[]> length_;
    std::unique_ptr<std::uint16_t[]> height_;
    std::unique_ptr<std::uint16_t[]> suffix_;
    // Which last bytes (modulo 64) the string's extensions have: a clear bit
    // means no extension by that byte, with no look-up in the table.
    std::unique_ptr<std::uint64_t[]> extensions_;
    std::vector<std::uint32_t> strings_;   // the codes of the distinct strings made
    std::uint32_t longestString_ = 1;

    // The frozen parse: longest_ is the longest string at start_, which ends
    // at levelHigh_ (0 until it is known). scanned_ is how far scan_ is filled.
    bool frozen_ = false;
    std::size_t levelHigh_ = 0;
    Match longest_;
    std::size_t scanned_ = 0;
    std::uint32_t scanState_ = 0;

    Match next_;   // while growing: the longest match at window_[start_], when already known
};

}  // namespace archive::dwc
