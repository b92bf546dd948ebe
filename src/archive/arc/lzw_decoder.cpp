// Methods 8 (crunched: 9 to 12 bits, after a leading byte 12, then RLE90)
// and 9 (squashed: 9 to 13 bits): dynamic LZW with adaptive reset, bit for
// bit the Unix compress block mode. Codes are packed LSB first; 256 is CLEAR;
// new strings get codes from 257; there is no end code.
//
// The encoder writes codes in groups of eight (a group of `width` bytes) and
// pads the group whenever the width changes or it writes CLEAR, so the decoder
// skips the rest of the group at those points.
//
// Strings are short (a few bytes on average), so the cost is per code, not
// per byte: every string keeps its first 16 bytes in a slot of its own, and
// writing it is one 16-byte copy, with no loop whose length depends on the
// data. Only the bytes of a longer string past its 16th are spelled from its
// prefix chain, backwards.

#include <cstring>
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

constexpr std::uint32_t kHead = 16;

struct Head {
    std::uint8_t bytes[kHead];
};

class LzwDecoder : public Decoder {
public:
    LzwDecoder(unsigned maxBits, bool leadingBitsByte)
        : maxBits_(maxBits),
          leadingBitsByte_(leadingBitsByte),
          links_(1u << maxBits),
          length_(1u << maxBits),
          heads_(1u << maxBits),
          storage_((std::size_t{1} << maxBits) + kHead) {
        // Only the literals need their strings set up; every later entry is
        // written when a code defines it, before any code names it.
        for (std::uint32_t c = 0; c < 256; ++c) {
            links_[c] = c;
            length_[c] = 1;
            heads_[c].bytes[0] = static_cast<std::uint8_t>(c);
        }
    }

    void decode(ByteSource& compressed, Stage& out) override {
        LsbBitReader bits(compressed, {input_.get(), ByteInput::kBufferSize});
        if (leadingBitsByte_ && !checkLeadingByte(bits)) return;
        OutputBuffer output(out, storage_);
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
                writeString(output, code);
                addString(next, tableSize, previous, heads_[code].bytes[0]);
            } else if (code == next && next < tableSize) {
                // The string being defined: previous string + its own first byte.
                std::uint8_t firstByte = heads_[previous].bytes[0];
                writeString(output, previous);
                output.put(firstByte);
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

    void writeString(OutputBuffer& output, std::uint32_t code) {
        std::uint32_t length = length_[code];
        std::uint8_t* start = output.cursor();
        std::memcpy(start, heads_[code].bytes, kHead);
        if (length > kHead) {
            std::uint8_t* p = start + length;
            for (std::uint32_t i = length; i > kHead; --i) {
                std::uint32_t link = links_[code];
                *--p = static_cast<std::uint8_t>(link);
                code = link >> 8;
            }
        }
        output.advance(length);
    }

    void addString(std::uint32_t& next, std::uint32_t tableSize, std::uint32_t previous, std::uint8_t byte) {
        if (next >= tableSize) return;
        std::uint32_t length = length_[previous];
        links_[next] = previous << 8 | byte;
        length_[next] = length + 1;
        heads_[next] = heads_[previous];
        if (length < kHead) heads_[next].bytes[length] = byte;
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
    std::vector<std::uint32_t> links_;   // prefix code << 8 | last byte
    std::vector<std::uint32_t> length_;
    std::vector<Head> heads_;            // the first 16 bytes of each string
    std::unique_ptr<std::uint8_t[]> input_ = ByteInput::makeBuffer();
    OutputStorage storage_;
};

}  // namespace

std::unique_ptr<Decoder> makeLzwDecoder(unsigned maxBits, bool leadingBitsByte) { return std::make_unique<LzwDecoder>(maxBits, leadingBitsByte); }

}  // namespace archive::arc
