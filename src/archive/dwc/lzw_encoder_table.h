#pragma once
// The LZW encoders' string table: which code stands for "the string of code P,
// then byte b". Codes are handed out in the order the decoder makes its
// entries, one per code written after the first, up to 16383; a string the
// table holds already keeps its first code (an encoder that does not always
// take the longest string makes such entries, and the decoder then holds the
// string twice).
//
// A look-up never probes. Two-byte strings have a place of their own, indexed
// by both bytes. A longer string lives in one of two places, P ^ mixA[b] in
// the first array or P ^ mixB[b] in the second (cuckoo hashing), and its
// entry there keeps b beside the code: given the place and b, P is known, so
// the entry names the string fully in 32 bits. Most strings sit in their
// first place, so a look-up is one load and a well-predicted branch. A new
// string that finds both places taken moves the one it displaces to that
// one's other place, and so on; a chain that does not end soon (which only
// contrived input could bring about) leaves the last string homeless in a
// small open-addressed overflow table, looked at only while it holds any.
//
// Memory: 448 KiB, plus 256 KiB for the overflow table once it is first
// needed. reset() costs in proportion to the strings the last member made, up
// to one pass over the table.

#include <array>
#include <cstdint>
#include <memory>

#include "archive/dwc/lzw_schedule.h"

namespace archive::dwc {

class EncoderTable {
public:
    EncoderTable();
    ~EncoderTable();
    EncoderTable(const EncoderTable&) = delete;
    EncoderTable& operator=(const EncoderTable&) = delete;

    // Forgets every string: the next code is 256 again.
    void reset();

    std::uint32_t nextCode() const { return nextCode_; }
    bool full() const { return nextCode_ >= lzw::kTableSize; }

    // What code `code` (256 up to nextCode()) stands for, as prefix << 8 |
    // byte, or kNoString for a code that made no new string (the decoder's
    // duplicate). No string can have the last code as its prefix.
    static constexpr std::uint32_t kNoString = (lzw::kTableSize - 1) << 8;
    std::uint32_t stringOf(std::uint32_t code) const { return keys_[code]; }
    // The length of the string of `code` (a literal, or a code that made a string).
    std::uint32_t lengthOf(std::uint32_t code) const {
        std::uint32_t length = 1;
        for (; code >= lzw::kFirstFreeCode; ++length) code = keys_[code] >> 8;
        return length;
    }

    // The code of the two-byte string `first` `second`, or 0.
    std::uint32_t pair(std::uint32_t first, std::uint32_t second) const { return places_->pairs[first << 8 | second]; }

    // The code of string `prefix` `byte`, or 0 when the table lacks it.
    std::uint32_t find(std::uint32_t prefix, std::uint32_t byte) const {
        if (prefix < lzw::kFirstFreeCode) return pair(prefix, byte);
        const Places& places = *places_;
        const std::uint32_t tag = tagOf(byte);
        std::uint32_t entry = places.first[prefix ^ kMix[0][byte]];
        if ((entry >> kCodeBits) == tag) [[likely]]
            return entry & kCodeMask;
        entry = places.second[prefix ^ kMix[1][byte]];
        if ((entry >> kCodeBits) == tag) return entry & kCodeMask;
        return overflowCount_ == 0 ? 0 : findOverflow(prefix << 8 | byte);
    }

    // Gives the next code to string `prefix` `byte`, which the table lacks
    // (find() said so since the last change). Nothing once the table is full.
    void addNew(std::uint32_t prefix, std::uint32_t byte) {
        if (full()) return;
        const std::uint32_t code = nextCode_++;
        keys_[code] = prefix << 8 | byte;
        if (prefix < lzw::kFirstFreeCode) {
            places_->pairs[prefix << 8 | byte] = static_cast<std::uint16_t>(code);
            return;
        }
        const std::uint32_t entry = tagOf(byte) << kCodeBits | code;
        std::uint32_t& first = places_->first[prefix ^ kMix[0][byte]];
        if (first == 0) [[likely]] {
            first = entry;
            return;
        }
        std::uint32_t& second = places_->second[prefix ^ kMix[1][byte]];
        if (second == 0) {
            second = entry;
            return;
        }
        displace(prefix, byte, code);
    }

    // The decoder's entry for a string the table holds already: a code that
    // stays unused.
    void addDuplicate() {
        if (!full()) keys_[nextCode_++] = kNoString;
    }

    // The entry the decoder makes for string `prefix` `byte`: a new code, or,
    // for a string the table holds already, a code that stays unused.
    // Returns the code the string has in the table (0 when full and absent).
    std::uint32_t add(std::uint32_t prefix, std::uint32_t byte) {
        if (std::uint32_t code = find(prefix, byte)) {
            addDuplicate();
            return code;
        }
        if (full()) return 0;
        addNew(prefix, byte);
        return nextCode_ - 1;
    }

private:
    static constexpr unsigned kPlaceBits = 15;
    static constexpr std::uint32_t kPlaces = 1u << kPlaceBits;
    static constexpr unsigned kCodeBits = 14;
    static constexpr std::uint32_t kCodeMask = (1u << kCodeBits) - 1;

    struct Places {
        std::uint32_t first[kPlaces];     // tag << 14 | code, 0 = empty
        std::uint32_t second[kPlaces];
        std::uint16_t pairs[1 << 16];     // [first byte << 8 | second byte] = code, 0 = none
    };

    // The byte beside a code, with a bit that no empty place has.
    static std::uint32_t tagOf(std::uint32_t byte) { return byte | 0x100; }

    using Mix = std::array<std::array<std::uint32_t, 256>, 2>;
    static const Mix kMix;

    std::uint32_t findOverflow(std::uint32_t key) const;
    void displace(std::uint32_t prefix, std::uint32_t byte, std::uint32_t code);
    void addOverflow(std::uint32_t key, std::uint32_t code);

    static Places* newEmptyPlaces();
    struct FreePlaces {
        void operator()(Places* places) const;
    };
    std::unique_ptr<Places, FreePlaces> places_;
    std::unique_ptr<std::uint32_t[]> keys_;       // prefix << 8 | byte of each code, for reset()
    std::unique_ptr<std::uint64_t[]> overflow_;   // ((key + 1) << 16) | code, 0 = empty; made when first needed
    std::uint32_t overflowCount_ = 0;
    std::uint32_t nextCode_ = lzw::kFirstFreeCode;
};

}  // namespace archive::dwc
