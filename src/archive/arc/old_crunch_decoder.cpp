// Methods 5, 6 and 7, the old crunch of ARC 4: static LZW with 12-bit codes
// packed most significant nibble first, no clear and no end code. A code is
// the slot of a 4096-entry hash table where the encoder put the string, so the
// decoder rebuilds that table exactly: the same hash (5 and 6 square the key,
// 7 multiplies by 15073), the same collision rule (end of the chain, then a
// linear probe from 101 slots on) and the same insertion order and limit.

#include <array>
#include <bit>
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
//
// Which slots are taken is kept twice: in the slot itself, for the look-up
// every code makes, and in a bitmap for the linear probe for a free slot,
// long once the table is nearly full, which then looks at 64 slots per step.
class HashedSlots {
public:
    explicit HashedSlots(bool newHash) : newHash_(newHash) {}

    // Empties the table down to the 256 literals, as a member starts it.
    void reset(LzwStrings strings) {
        slots_.fill(Slot{});
        taken_.fill(0);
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
            std::uint32_t probe = firstFreeFrom((slot + kProbeStep) & (kSlots - 1));
            slots_[slot].next = static_cast<std::uint16_t>(probe);
            slot = probe;
        }
        slots_[slot] = {true, 0};
        taken_[slot / kWordBits] |= std::uint64_t{1} << (slot % kWordBits);
        ++insertions_;
        return slot;
    }

private:
    struct Slot {
        bool used = false;
        std::uint16_t next = 0;  // collision chain, 0 = end
    };
    static constexpr std::uint32_t kWordBits = 64;
    static constexpr std::uint32_t kWords = kSlots / kWordBits;

    // The first unused slot from `slot` on, wrapping round; one exists, as
    // the literals and kMaxInsertions strings fill the table at most.
    std::uint32_t firstFreeFrom(std::uint32_t slot) const {
        std::uint32_t word = slot / kWordBits;
        std::uint64_t free = ~taken_[word] & (~std::uint64_t{0} << (slot % kWordBits));
        while (free == 0) {
            word = (word + 1) % kWords;
            free = ~taken_[word];
        }
        return word * kWordBits + static_cast<std::uint32_t>(std::countr_zero(free));
    }

    std::uint32_t hash(std::uint16_t prefix, std::uint8_t last) const {
        std::uint32_t sum = std::uint32_t{prefix} + last;
        if (newHash_) return ((sum & 0xFFFF) * 15073u) & 0x0FFF;
        std::uint32_t key = (sum | 0x0800) & 0xFFFF;
        return ((key * key) >> 6) & 0x0FFF;
    }

    bool newHash_;
    std::array<Slot, kSlots> slots_{};
    std::array<std::uint64_t, kWords> taken_{};  // bit s of word s / 64: slots_[s].used
    unsigned insertions_ = 0;
};

// 12-bit codes, most significant bits first; a final fragment of fewer than
// 12 bits (the padding nibble, or a lone byte) is no code. Two codes are
// three bytes, taken at once through the word-refilled bit reader.
class TwelveBitReader {
public:
    TwelveBitReader(ByteSource& source, std::span<std::uint8_t> buffer) : bits_(source, buffer) {}
    // Inlined into the decoder's loop, so the reader's state stays in registers.
    [[gnu::always_inline]] bool read(std::uint32_t& code) {
        if (pending_) {
            pending_ = false;
            code = second_;
            return true;
        }
        unsigned buffered = bits_.fill(24);
        if (buffered < 16) return false;
        std::uint32_t bytes = bits_.peek(buffered < 24 ? 16 : 24);  // byte 0 in the low bits
        code = ((bytes & 0xFF) << 4) | ((bytes >> 12) & 0x0F);
        if (buffered < 24) {
            bits_.consume(16);
            return true;
        }
        bits_.consume(24);
        second_ = (((bytes >> 8) & 0x0F) << 8) | (bytes >> 16);
        pending_ = true;
        return true;
    }

private:
    LsbBitReader bits_;
    std::uint32_t second_ = 0;
    bool pending_ = false;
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
