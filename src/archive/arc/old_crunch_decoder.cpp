// Methods 5, 6 and 7, the old crunch of ARC 4: static LZW with 12-bit codes
// packed most significant nibble first, no clear and no end code. A code is
// the slot of a 4096-entry hash table where the encoder put the string, so the
// decoder rebuilds that table exactly: the same hash (5 and 6 square the key,
// 7 multiplies by 15073), the same collision rule (end of the chain, then a
// linear probe from 101 slots on) and the same insertion order and limit.

#include <array>
#include <string>
#include <vector>

#include "archive/arc/byte_input.h"
#include "archive/arc/decoder.h"
#include "archive/arc/lzw_strings.h"
#include "archive/arc/output_buffer.h"

namespace archive::arc {

namespace {

constexpr std::uint32_t kSlots = 4096;
constexpr std::uint16_t kNoPrefix = 0xFFFF;
constexpr unsigned kMaxInsertions = kSlots - 256;
constexpr std::uint32_t kProbeStep = 101;

// Where the encoder put each string. The strings themselves are kept in an
// LzwStrings indexed by slot.
class HashedSlots {
public:
    explicit HashedSlots(bool newHash) : newHash_(newHash) {}

    // Empties the table down to the 256 literals, as a member starts it.
    void reset(LzwStrings strings) {
        slots_.fill(Slot{});
        for (unsigned c = 0; c < 256; ++c) strings.defineLiteral(place(kNoPrefix, static_cast<std::uint8_t>(c)), static_cast<std::uint8_t>(c));
        insertions_ = 0;
    }

    bool used(std::uint32_t code) const { return slots_[code].used; }
    bool full() const { return insertions_ >= kMaxInsertions; }

    // Takes the slot of string(prefix) + last and returns it.
    std::uint32_t place(std::uint16_t prefix, std::uint8_t last) {
        std::uint32_t slot = hash(prefix, last);
        if (slots_[slot].used) {
            while (slots_[slot].next != 0) slot = slots_[slot].next;
            std::uint32_t probe = (slot + kProbeStep) & (kSlots - 1);
            while (slots_[probe].used) probe = (probe + 1) & (kSlots - 1);
            slots_[slot].next = static_cast<std::uint16_t>(probe);
            slot = probe;
        }
        slots_[slot] = {true, 0};
        ++insertions_;
        return slot;
    }

private:
    struct Slot {
        bool used = false;
        std::uint16_t next = 0;  // collision chain, 0 = end
    };

    std::uint32_t hash(std::uint16_t prefix, std::uint8_t last) const {
        std::uint32_t sum = std::uint32_t{prefix} + last;
        if (newHash_) return ((sum & 0xFFFF) * 15073u) & 0x0FFF;
        std::uint32_t key = (sum | 0x0800) & 0xFFFF;
        return ((key * key) >> 6) & 0x0FFF;
    }

    bool newHash_;
    std::array<Slot, kSlots> slots_{};
    unsigned insertions_ = 0;
};

// 12-bit codes, most significant bits first; a final fragment of fewer than
// 12 bits (the padding nibble, or a lone byte) is no code.
class TwelveBitReader {
public:
    TwelveBitReader(ByteSource& source, std::span<std::uint8_t> buffer) : input_(source, buffer) {}
    bool read(std::uint32_t& code) {
        while (count_ < 12) {
            int byte = input_.get();
            if (byte < 0) return false;
            bits_ = (bits_ << 8) | static_cast<std::uint32_t>(byte);
            count_ += 8;
        }
        count_ -= 12;
        code = (bits_ >> count_) & 0x0FFF;
        return true;
    }

private:
    ByteInput input_;
    std::uint32_t bits_ = 0;
    unsigned count_ = 0;
};

class OldCrunchDecoder : public Decoder {
public:
    explicit OldCrunchDecoder(bool newHash) : slots_(newHash), entries_(kSlots), storage_(kSlots + LzwStrings::kOverrun) {}

    void decode(ByteSource& compressed, Stage& out) override {
        HashedSlots& slots = slots_;
        LzwStrings strings = entries_.strings();
        slots.reset(strings);
        TwelveBitReader codes(compressed, {input_.get(), ByteInput::kBufferSize});
        OutputBuffer output(out, storage_);
        std::uint32_t old = 0;
        if (!codes.read(old)) return;
        // Only the literals are placed yet.
        if (!slots.used(old)) throw FormatError("crunched data starts with string code " + std::to_string(old));
        std::uint8_t firstByte = strings.first(old);
        output.put(firstByte);

        std::uint32_t code = 0;
        while (output.room() && codes.read(code)) {
            std::uint8_t* start = output.cursor();
            if (slots.used(code)) {
                output.advance(strings.write(code, start));
                firstByte = strings.first(code);
            } else {
                // The string the encoder had just defined: old string + its own first byte.
                std::uint32_t length = strings.write(old, start);
                start[length] = firstByte;
                output.advance(length + 1);
            }
            if (!slots.full()) strings.define(slots.place(static_cast<std::uint16_t>(old), firstByte), old, firstByte);
            if (!slots.used(code)) throw FormatError("invalid crunch code " + std::to_string(code));
            old = code;
        }
        output.flush();
    }

private:
    HashedSlots slots_;
    LzwStrings::Storage entries_;
    std::unique_ptr<std::uint8_t[]> input_ = ByteInput::makeBuffer();
    OutputStorage storage_;
};

}  // namespace

std::unique_ptr<Decoder> makeOldCrunchDecoder(bool newHash) { return std::make_unique<OldCrunchDecoder>(newHash); }

}  // namespace archive::arc
