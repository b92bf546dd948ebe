// The hashed 12-bit LZW of methods 5 to 7, written from the format facts:
// a code is the slot where the string went in a 4096-slot table.

#include <array>

#include "archive/arc/support/bit_writer.h"
#include "archive/arc/support/encoders.h"

namespace arc_test {

namespace {

// Prefix of the single-byte strings; slots end at 4095, so no code equals it.
constexpr std::uint16_t kNone = 0xFFFF;

class Table {
public:
    explicit Table(bool newHash) : newHash_(newHash) {
        for (unsigned c = 0; c < 256; ++c) insert(kNone, static_cast<std::uint8_t>(c));
        // The 256 single bytes do not count towards the limit in insert().
        insertions_ = 0;
    }
    // The slot holding (prefix, byte), or -1.
    int find(std::uint16_t prefix, std::uint8_t byte) const {
        unsigned slot = hash(prefix, byte);
        if (!used_[slot]) return -1;
        for (;;) {
            if (used_[slot] && prefix_[slot] == prefix && byte_[slot] == byte) return static_cast<int>(slot);
            // 0 can mark the end of a chain because the constructor puts byte 1 in slot 0 under
            // either hash, so no colliding string is ever placed there.
            if (next_[slot] == 0) return -1;
            slot = next_[slot];
        }
    }
    void insert(std::uint16_t prefix, std::uint8_t byte) {
        // 3840 longer strings and the 256 single bytes fill the 4096 slots. Later strings are
        // dropped; without this the search for a free slot below would never end.
        if (insertions_ >= 4096 - 256) return;
        unsigned slot = hash(prefix, byte);
        if (used_[slot]) {
            while (next_[slot] != 0) slot = next_[slot];
            // From slot 4000 the search starts at 4101 - 4096 = 5.
            unsigned probe = (slot + 101) & 0xFFF;
            while (used_[probe]) probe = (probe + 1) & 0xFFF;
            next_[slot] = static_cast<std::uint16_t>(probe);
            slot = probe;
        }
        used_[slot] = true;
        next_[slot] = 0;
        prefix_[slot] = prefix;
        byte_[slot] = byte;
        ++insertions_;
    }

private:
    unsigned hash(std::uint16_t prefix, std::uint8_t byte) const {
        // For (kNone, 'A') the sum is 0x10040: the new hash takes 0x40 and gives slot 2112, the
        // old one squares 0x840 and gives 64.
        unsigned sum = unsigned{prefix} + byte;
        if (newHash_) return ((sum & 0xFFFF) * 15073u) & 0xFFF;
        unsigned key = (sum | 0x800) & 0xFFFF;
        return ((key * key) >> 6) & 0xFFF;
    }
    bool newHash_;
    std::array<bool, 4096> used_{};
    std::array<std::uint16_t, 4096> next_{};
    std::array<std::uint16_t, 4096> prefix_{};
    std::array<std::uint8_t, 4096> byte_{};
    unsigned insertions_ = 0;
};

}  // namespace

Bytes encodeOldCrunch(const Bytes& data, bool newHash) {
    MsbBitWriter out;
    if (data.empty()) return {};
    Table table(newHash);
    // Found without fail, as the constructor put in all single bytes.
    auto code = static_cast<std::uint16_t>(table.find(kNone, data[0]));
    for (std::size_t i = 1; i < data.size(); ++i) {
        int longer = table.find(code, data[i]);
        if (longer >= 0) {
            code = static_cast<std::uint16_t>(longer);
            continue;
        }
        out.write(code, 12);
        table.insert(code, data[i]);
        code = static_cast<std::uint16_t>(table.find(kNone, data[i]));
    }
    out.write(code, 12);
    return out.bytes();
}

}  // namespace arc_test
