#pragma once
// The LZW encoders' string table: which code stands for "the string of code P,
// then byte b". Codes are handed out in the order the decoder makes its
// entries, one per code written after the first, up to 16383; a string the
// table holds already keeps its first code (an encoder that does not always
// take the longest string makes such entries, and the decoder then holds the
// string twice). Two-byte strings have a place of their own; longer ones go
// in an open-addressed hash table small enough to stay in the processor's
// second-level cache (256 KiB, key and code in one word). reset() costs in
// proportion to the strings the last member made, not to the table's size.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "archive/dwc/lzw_schedule.h"

namespace archive::dwc {

class EncoderTable {
public:
    // What probe() found: the string's code (0 when the table lacks it) and
    // where it is or would go.
    struct Probe {
        std::uint32_t code;
        std::uint32_t place;
    };

    EncoderTable()
        : pairs_(new std::uint16_t[1 << 16]()), slots_(new std::uint64_t[kSlots]()), placeOf_(new std::uint32_t[lzw::kTableSize]) {}

    // Forgets every string: the next code is 256 again.
    void reset() {
        // Many strings lie scattered over the whole table: clearing it all is quicker.
        if (strings_ - lzw::kFirstFreeCode > kClearAllAbove) {
            std::fill_n(pairs_.get(), 1 << 16, 0);
            std::fill_n(slots_.get(), kSlots, 0);
            strings_ = nextCode_ = lzw::kFirstFreeCode;
            return;
        }
        for (std::uint32_t code = lzw::kFirstFreeCode; code < strings_; ++code) {
            std::uint32_t place = placeOf_[code];
            if (place & kInHashTable)
                slots_[place & ~kInHashTable] = 0;
            else
                pairs_[place] = 0;
        }
        strings_ = nextCode_ = lzw::kFirstFreeCode;
    }

    std::uint32_t nextCode() const { return nextCode_; }
    bool full() const { return nextCode_ >= lzw::kTableSize; }

    // The code of the two-byte string `first` `second`, or 0.
    std::uint32_t pair(std::uint32_t first, std::uint32_t second) const { return pairs_[first << 8 | second]; }

    Probe probe(std::uint32_t prefix, std::uint32_t byte) const {
        std::uint32_t key = prefix << 8 | byte;
        if (prefix < lzw::kFirstFreeCode) return {pairs_[key], key};
        std::uint64_t wanted = std::uint64_t{key + 1} << 16;
        std::uint32_t slot = hashOf(key);
        std::uint64_t entry;
        while ((entry = slots_[slot]) != 0 && (entry & ~std::uint64_t{0xFFFF}) != wanted) slot = (slot + 1) & kSlotMask;
        return {static_cast<std::uint32_t>(entry & 0xFFFF), slot | kInHashTable};
    }

    std::uint32_t find(std::uint32_t prefix, std::uint32_t byte) const { return probe(prefix, byte).code; }

    // Gives the next code to string `prefix` `byte`, which `probe` (the
    // table's answer for it since the last add) did not find. Nothing once
    // the table is full.
    void addAt(const Probe& probe, std::uint32_t prefix, std::uint32_t byte) {
        if (full()) return;
        if (probe.place & kInHashTable)
            slots_[probe.place & ~kInHashTable] = (std::uint64_t{(prefix << 8 | byte) + 1} << 16) | nextCode_;
        else
            pairs_[probe.place] = static_cast<std::uint16_t>(nextCode_);
        placeOf_[strings_++] = probe.place;
        ++nextCode_;
    }

    // The entry the decoder makes for string `prefix` `byte`: a new code, or,
    // for a string the table holds already, a code that stays unused.
    // Returns the code the string has in the table (0 when full and absent).
    std::uint32_t add(std::uint32_t prefix, std::uint32_t byte) {
        Probe found = probe(prefix, byte);
        if (found.code != 0) {
            if (!full()) ++nextCode_;
            return found.code;
        }
        std::uint32_t code = full() ? 0 : nextCode_;
        addAt(found, prefix, byte);
        return code;
    }

private:
    // Twice as many slots as strings keeps probe chains short.
    static constexpr unsigned kHashBits = 15;
    static constexpr std::uint32_t kSlots = 1u << kHashBits;
    static constexpr std::uint32_t kSlotMask = kSlots - 1;
    static constexpr std::uint32_t kInHashTable = 0x80000000u;   // a place in slots_, not in pairs_
    static constexpr std::uint32_t kClearAllAbove = 4096;

    static std::uint32_t hashOf(std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kHashBits); }

    std::unique_ptr<std::uint16_t[]> pairs_;     // [first << 8 | second] = code, 0 = none
    std::unique_ptr<std::uint64_t[]> slots_;     // ((prefix << 8 | byte) + 1) << 16 | code, 0 = empty
    std::unique_ptr<std::uint32_t[]> placeOf_;   // where each distinct string went, for reset()
    std::uint32_t strings_ = lzw::kFirstFreeCode;    // 256 + distinct strings made
    std::uint32_t nextCode_ = lzw::kFirstFreeCode;   // 256 + entries the decoder has made
};

}  // namespace archive::dwc
