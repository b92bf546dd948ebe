#pragma once
// The strings of an LZW dictionary (ARC's crunched methods 5 to 9), kept so
// that writing one out costs one 16-byte copy per 16 bytes of it instead of a
// dependent load per byte.
//
// A string is cut into pieces of 16 bytes from its start; an entry holds its
// last piece (1 to 16 bytes), where that piece starts, and the code of the
// string made of the pieces before it. A new string, an old one plus a byte,
// copies the old entry and appends the byte to the last piece, or starts a
// new piece when that one is full, so a definition is a few stores too.
//
// Writing a string copies whole 16-byte pieces, so up to 15 bytes past its
// end are overwritten with junk: the buffer written into keeps kOverrun
// spare bytes past the longest string, and the junk is overwritten by the
// strings that follow.

#include <cstdint>
#include <cstring>
#include <memory>

namespace archive::arc {

class LzwStrings {
public:
    static constexpr std::uint32_t kPiece = 16;
    static constexpr std::uint32_t kOverrun = kPiece - 1;

    struct alignas(32) Entry {
        std::uint8_t piece[kPiece];  // the string's bytes from `offset` on
        std::uint16_t length;        // of the whole string
        std::uint16_t offset;        // where the piece starts: the length of string(base)
        std::uint16_t base;          // the code of the bytes before the piece, when offset > 0
        std::uint8_t first;          // the string's first byte
    };

    // The entries themselves, made once per decoder for `count` codes (at
    // most 65536). Decoding works through an LzwStrings over them, a local
    // value the compiler can keep in a register while bytes are stored (a
    // pointer reached through the decoder would be reloaded after each).
    class Storage {
    public:
        explicit Storage(std::uint32_t count) : entries_(new Entry[count]()) {}
        LzwStrings strings() const { return LzwStrings(entries_.get()); }

    private:
        std::unique_ptr<Entry[]> entries_;
    };

    // Makes `code` the one-byte string `byte`.
    void defineLiteral(std::uint32_t code, std::uint8_t byte) {
        Entry& entry = entries_[code];
        entry.piece[0] = byte;
        entry.length = 1;
        entry.offset = 0;
        entry.base = 0;
        entry.first = byte;
    }

    // Makes `code` string(prefix) + byte; `code` is not `prefix`.
    void define(std::uint32_t code, std::uint32_t prefix, std::uint8_t byte) {
        const Entry& before = entries_[prefix];
        Entry& entry = entries_[code];
        std::uint32_t inPiece = before.length - before.offset;
        if (inPiece < kPiece) {
            entry = before;
            entry.piece[inPiece] = byte;
        } else {
            entry.piece[0] = byte;
            entry.offset = before.length;
            entry.base = static_cast<std::uint16_t>(prefix);
            entry.first = before.first;
        }
        entry.length = static_cast<std::uint16_t>(before.length + 1);
    }

    std::uint32_t length(std::uint32_t code) const { return entries_[code].length; }
    std::uint8_t first(std::uint32_t code) const { return entries_[code].first; }

    // Writes string(code) at `out` (and up to kOverrun bytes of junk after
    // it); returns its length.
    std::uint32_t write(std::uint32_t code, std::uint8_t* out) const {
        const Entry* entry = &entries_[code];
        std::uint32_t length = entry->length;
        for (;;) {
            // Read before the copy, which the compiler must assume may change them.
            std::uint32_t offset = entry->offset;
            std::uint32_t base = entry->base;
            std::memcpy(out + offset, entry->piece, kPiece);
            if (offset == 0) return length;
            entry = &entries_[base];
        }
    }

private:
    explicit LzwStrings(Entry* entries) : entries_(entries) {}
    Entry* entries_;
};

}  // namespace archive::arc
