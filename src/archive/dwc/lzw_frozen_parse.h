#pragma once
// The rest of a DWC LZW stream once its table is full (DWC -B). The table
// never changes again and holds every prefix of its strings, so each string
// can be chosen for the fewest codes there are for the rest of the member:
// the string written ends where the string after it can reach furthest
// (greedy by the next string's reach, which is optimal for such a table).
// Every code is then 14 bits, so the fewest codes are the fewest bits.
//
// One pass over the input finds, at each position, the longest string of
// the table that ends there (an Aho-Corasick scan over the table's strings,
// with each string's longest proper suffix in the table as its failure link).
//
// It takes over a stream from an encoder whose table has just filled, and
// reads ahead of the string it writes by at most about three times the
// longest string in the table (under 49 KiB), so memory is bounded whatever
// the member's size: about 230 KiB of string facts besides that window.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "archive/dwc/lzw_code_writer.h"
#include "archive/dwc/lzw_encoder_table.h"

namespace archive::dwc {

class FrozenParse {
public:
    FrozenParse();
    FrozenParse(const FrozenParse&) = delete;
    FrozenParse& operator=(const FrozenParse&) = delete;

    // Takes over a stream whose table has just filled; the next byte written
    // begins a new string. Both must outlive the parse.
    void start(const EncoderTable& table, CodeWriter& codes);
    void write(std::span<const std::uint8_t> bytes);
    // Writes the codes of what is left; finishing the writer is the caller's.
    void finish();

private:
    struct Match {
        std::uint32_t node = 0;    // the code of the string found
        std::uint32_t length = 0;  // its length
    };

    void learnStrings();
    void encode(bool final);
    std::uint32_t scanStep(std::uint32_t state, std::uint32_t byte) const;
    Match longestMatch(std::size_t at) const;
    std::uint32_t prefixOf(Match match, std::uint32_t length) const;

    const EncoderTable* table_ = nullptr;
    CodeWriter* codes_ = nullptr;

    // For each string of the table: its prefix, its length and its longest
    // proper suffix in the table (kRoot for none). (A filter of the last
    // bytes of each string's extensions, tried before every look-up, cost
    // more on the scan's path than the look-ups it saved.)
    std::unique_ptr<std::uint16_t[]> parent_;
    std::unique_ptr<std::uint16_t[]> length_;
    std::unique_ptr<std::uint16_t[]> suffix_;
    std::vector<std::uint32_t> byLength_;   // the table's strings, shorter ones first
    std::vector<std::uint32_t> lengthCounts_;
    std::uint32_t longestString_ = 1;

    // The input not yet encoded, window_[start_] to window_[end_].
    std::vector<std::uint8_t> window_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;

    // longest_ is the longest string at start_, which ends at levelHigh_ (0
    // until it is known). The scan has read the bytes before scanned_;
    // scanState_ is the longest string in the table that ends there (and
    // starts at or after the first position scanned), kRoot for none.
    std::size_t levelHigh_ = 0;
    Match longest_;
    std::size_t scanned_ = 0;
    std::uint32_t scanState_ = 0;
};

}  // namespace archive::dwc
