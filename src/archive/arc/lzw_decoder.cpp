// Methods 8 (crunched: 9 to 12 bits, after a leading byte 12, then RLE90)
// and 9 (squashed: 9 to 13 bits): dynamic LZW with adaptive reset, bit for
// bit the Unix compress block mode. Codes are packed LSB first; 256 is CLEAR;
// new strings get codes from 257; there is no end code.
//
// The encoder writes codes in groups of eight (a group of `width` bytes) and
// pads the group whenever the width changes or it writes CLEAR, so the decoder
// skips the rest of the group at those points.
//
// The cost is per code (strings are a few bytes long on average), so the loop
// keeps its state in locals and does per code only what the data requires:
// the width is looked at once the table reaches the next size, a code below
// the table size needs no other bounds check, and a string is written in
// 16-byte pieces (lzw_strings.h).

#include <string>

#include "archive/arc/byte_input.h"
#include "archive/arc/decoder.h"
#include "archive/arc/lzw_strings.h"
#include "archive/arc/output_buffer.h"

namespace archive::arc {

namespace {

constexpr std::uint32_t kClear = 256;
constexpr unsigned kMinWidth = 9;
constexpr unsigned kGroupCodes = 8;
constexpr std::uint32_t kNever = ~std::uint32_t{0};

// The table size at which codes of `width` bits give way to wider ones.
constexpr std::uint32_t widthGrowsAt(unsigned width, unsigned maxBits) { return width < maxBits ? 1u << width : kNever; }

class LzwDecoder : public Decoder {
public:
    LzwDecoder(unsigned maxBits, bool leadingBitsByte)
        : maxBits_(maxBits), leadingBitsByte_(leadingBitsByte), entries_(1u << maxBits), storage_((1u << maxBits) + LzwStrings::kOverrun) {
        // Only the literals need their strings set up; every later entry is
        // written when a code defines it, before any code names it.
        LzwStrings strings = entries_.strings();
        for (std::uint32_t c = 0; c < 256; ++c) strings.defineLiteral(c, static_cast<std::uint8_t>(c));
    }

    void decode(ByteSource& compressed, Stage& out) override {
        LsbBitReader bits(compressed, {input_.get(), ByteInput::kBufferSize});
        if (leadingBitsByte_ && !checkLeadingByte(bits)) return;
        OutputBuffer output(out, storage_);
        LzwStrings strings = entries_.strings();
        const unsigned maxBits = maxBits_;
        const std::uint32_t tableSize = 1u << maxBits;

        unsigned width = kMinWidth;
        std::uint32_t mask = LsbBitReader::maskOf(width);
        std::uint32_t growAt = widthGrowsAt(width, maxBits);
        std::uint64_t groupStart = bits.position();
        // As after CLEAR, `next` is 256 until the first code: that code (a
        // literal) then defines a dummy entry 256, which no code can name, so
        // it needs no case of its own.
        std::uint32_t next = kClear;
        std::uint32_t previous = 0;

        for (;;) {
            if (next >= growAt) {
                skipRestOfGroup(bits, groupStart, width);
                ++width;
                mask = LsbBitReader::maskOf(width);
                growAt = widthGrowsAt(width, maxBits);
                groupStart = bits.position();
            }
            if (bits.fill(width) < width) break;
            std::uint32_t code = bits.peekMasked(mask);
            bits.consume(width);

            if (code == kClear) {
                skipRestOfGroup(bits, groupStart, width);
                width = kMinWidth;
                mask = LsbBitReader::maskOf(width);
                growAt = widthGrowsAt(width, maxBits);
                groupStart = bits.position();
                next = kClear;
                continue;
            }
            std::uint8_t* start = output.cursor();
            if (code < next) {
                output.advance(strings.write(code, start));
                if (next < tableSize) strings.define(next++, previous, strings.first(code));
            } else if (code == next) {
                // The string being defined: previous string + its own first
                // byte. `next` is below the table size, as every code is.
                std::uint8_t first = strings.first(previous);
                std::uint32_t length = strings.write(previous, start);
                start[length] = first;
                output.advance(length + 1);
                strings.define(next++, previous, first);
            } else if (next == kClear) {
                throw FormatError("LZW data starts with string code " + std::to_string(code));
            } else {
                throw FormatError("invalid LZW code " + std::to_string(code) + " when the next is " + std::to_string(next));
            }
            previous = code;
            if (!output.room()) return;
        }
        output.flush();
    }

private:
    bool checkLeadingByte(LsbBitReader& bits) {
        std::uint32_t value = 0;
        if (!bits.read(8, value)) return false;
        if (value != maxBits_) throw FormatError("crunched data packed with " + std::to_string(value) + " bits, not " + std::to_string(maxBits_));
        return true;
    }

    // Skips the codes left in the group that started at bit `groupStart`,
    // as long as whole codes are left.
    static void skipRestOfGroup(LsbBitReader& bits, std::uint64_t groupStart, unsigned width) {
        auto inGroup = static_cast<unsigned>((bits.position() - groupStart) / width % kGroupCodes);
        if (inGroup == 0) return;
        for (unsigned remaining = kGroupCodes - inGroup; remaining > 0; --remaining) {
            if (bits.fill(width) < width) break;
            bits.consume(width);
        }
    }

    unsigned maxBits_;
    bool leadingBitsByte_;
    LzwStrings::Storage entries_;
    std::unique_ptr<std::uint8_t[]> input_ = ByteInput::makeBuffer();
    OutputStorage storage_;
};

}  // namespace

std::unique_ptr<Decoder> makeLzwDecoder(unsigned maxBits, bool leadingBitsByte) { return std::make_unique<LzwDecoder>(maxBits, leadingBitsByte); }

}  // namespace archive::arc
