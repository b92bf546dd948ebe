// Methods 8 (crunched: 9 to 12 bits, after a leading byte 12, then RLE90)
// and 9 (squashed: 9 to 13 bits): dynamic LZW with adaptive reset, bit for
// bit the Unix compress block mode. Codes are packed LSB first; 256 is CLEAR;
// new strings get codes from 257; there is no end code.
//
// The encoder writes codes in groups of eight (a group of `width` bytes) and
// pads the group whenever the width changes or it writes CLEAR, so the decoder
// skips the rest of the group at those points.
//
// A string is written backwards straight into the output buffer from its
// prefix chain, so no per-byte recursion and no intermediate stack.

#include <string>
#include <vector>

#include "archive/arc/byte_input.h"
#include "archive/arc/decoder.h"
#include "archive/arc/output_buffer.h"

namespace archive::arc {

namespace {

constexpr std::uint32_t kClear = 256;
constexpr std::uint32_t kFirstString = 257;
constexpr unsigned kMinWidth = 9;
constexpr unsigned kGroupCodes = 8;

class LzwDecoder : public Decoder {
public:
    LzwDecoder(unsigned maxBits, bool leadingBitsByte)
        : maxBits_(maxBits), leadingBitsByte_(leadingBitsByte), prefix_(1u << maxBits), suffix_(1u << maxBits), first_(1u << maxBits), length_(1u << maxBits) {
        for (std::uint32_t c = 0; c < 256; ++c) {
            suffix_[c] = first_[c] = static_cast<std::uint8_t>(c);
            length_[c] = 1;
        }
    }

    void decode(ByteSource& compressed, Stage& out) override {
        LsbBitReader bits(compressed);
        if (leadingBitsByte_ && !checkLeadingByte(bits)) return;
        OutputBuffer output(out, std::size_t{1} << maxBits_);
        const std::uint32_t tableSize = 1u << maxBits_;
        unsigned width = kMinWidth;
        unsigned groupPosition = 0;  // codes read in the current group
        std::uint32_t next = kFirstString;
        std::uint32_t previous = kClear;  // kClear: the next code is a first code

        for (;;) {
            if (next > (1u << width) - 1 && width < maxBits_) {
                skipRestOfGroup(bits, groupPosition, width);
                ++width;
            }
            if (bits.fill(width) < width) break;
            std::uint32_t code = bits.peek(width);
            bits.consume(width);
            groupPosition = (groupPosition + 1) % kGroupCodes;

            if (code == kClear) {
                skipRestOfGroup(bits, groupPosition, width);
                width = kMinWidth;
                next = kFirstString;
                previous = kClear;
                continue;
            }
            if (previous == kClear) {
                if (code > 255) throw FormatError("LZW data starts with string code " + std::to_string(code));
                output.put(static_cast<std::uint8_t>(code));
            } else if (code < next) {
                writeString(output, code, 0);
                addString(next, tableSize, previous, first_[code]);
            } else if (code == next && next < tableSize) {
                // The string being defined: previous string + its own first byte.
                std::uint8_t firstByte = first_[previous];
                writeString(output, previous, 1);
                output.cursor()[-1] = firstByte;
                addString(next, tableSize, previous, firstByte);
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

    // Writes string(code) and leaves room for `extra` bytes after it.
    void writeString(OutputBuffer& output, std::uint32_t code, std::uint32_t extra) {
        std::uint32_t length = length_[code];
        std::uint8_t* start = output.cursor();
        std::uint8_t* p = start + length;
        while (code > 255) {
            *--p = suffix_[code];
            code = prefix_[code];
        }
        *--p = static_cast<std::uint8_t>(code);
        output.advance(length + extra);
    }

    void addString(std::uint32_t& next, std::uint32_t tableSize, std::uint32_t previous, std::uint8_t byte) {
        if (next >= tableSize) return;
        prefix_[next] = static_cast<std::uint16_t>(previous);
        suffix_[next] = byte;
        first_[next] = first_[previous];
        length_[next] = length_[previous] + 1;
        ++next;
    }

    static void skipRestOfGroup(LsbBitReader& bits, unsigned& groupPosition, unsigned width) {
        if (groupPosition == 0) return;
        for (unsigned remaining = kGroupCodes - groupPosition; remaining > 0; --remaining) {
            if (bits.fill(width) < width) break;
            bits.consume(width);
        }
        groupPosition = 0;
    }

    unsigned maxBits_;
    bool leadingBitsByte_;
    std::vector<std::uint16_t> prefix_;
    std::vector<std::uint8_t> suffix_;
    std::vector<std::uint8_t> first_;
    std::vector<std::uint32_t> length_;
};

}  // namespace

std::unique_ptr<Decoder> makeLzwDecoder(unsigned maxBits, bool leadingBitsByte) { return std::make_unique<LzwDecoder>(maxBits, leadingBitsByte); }

}  // namespace archive::arc
