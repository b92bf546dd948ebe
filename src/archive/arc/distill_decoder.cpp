// Method 11, PAK's "distilled": LZ77 over an 8 KiB window with a static
// Huffman code stored at the start of the data. Bits are LSB first. There is
// no RLE90 stage: unar, the one other decoder, writes distilled data as it
// comes out of the LZ77 stage, and archives checked with it agree.
//
// The stored code: u16 n, u8 w, then n entries of w bits; decoding starts at
// entry n-2 and each bit b moves to entry [i + b]; a value of n or more is the
// leaf of symbol value-n. Symbols: a literal byte, 256 the end, 257 and up a
// match of symbol-254 bytes. A match's distance is a 6-bit symbol of a fixed
// prefix code, shifted left by a number of extra bits that grows with the
// output so far, plus those extra bits, plus one. The window starts as 8 KiB
// of spaces, as PAK's did: a match may reach back before the member's first
// byte and reads blanks there (PAK 2.x uses them as free matches, as for a
// text that starts indented).

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "archive/arc/byte_input.h"
#include "archive/arc/decoder.h"
#include "archive/arc/distill_offset_code.h"
#include "archive/arc/output_buffer.h"

namespace archive::arc {

namespace {

constexpr std::uint32_t kMaxTreeEntries = 0x274;
constexpr unsigned kMaxEntryBits = 16;
constexpr std::uint32_t kEnd = 256;
constexpr std::uint32_t kMinMatch = 3;
constexpr std::size_t kWindow = 8192;
constexpr std::uint8_t kBlank = 0x20;
constexpr unsigned kMaxExtraBits = 7;
// The farthest match (offset symbol 63, all extra bits set) reaches back exactly one window.
static_assert((std::size_t{63} << kMaxExtraBits) + (std::size_t{1} << kMaxExtraBits) == kWindow);

void readTree(LsbBitReader& bits, std::vector<std::uint32_t>& tree) {
    std::uint32_t count = 0;
    std::uint32_t width = 0;
    if (!bits.read(16, count) || !bits.read(8, width)) throw FormatError("distilled data ends before its code");
    if (count < 2 || count > kMaxTreeEntries || width == 0 || width > kMaxEntryBits)
        throw FormatError("distilled data has an invalid code (" + std::to_string(count) + " entries of " + std::to_string(width) + " bits)");
    tree.resize(count);
    for (auto& entry : tree)
        if (!bits.read(width, entry)) throw FormatError("distilled data ends inside its code");
}

// The next symbol, or -1 when the bytes end inside a code.
std::int64_t readSymbol(LsbBitReader& bits, const std::vector<std::uint32_t>& tree) {
    const auto count = static_cast<std::uint32_t>(tree.size());
    std::uint32_t index = count - 2;
    for (;;) {
        std::uint32_t bit = 0;
        if (!bits.read(1, bit)) return -1;
        std::uint32_t value = tree[index + bit];
        if (value >= count) return value - count;
        if (value + 1 >= count) throw FormatError("distilled code points outside itself");
        index = value;
    }
}

unsigned extraDistanceBits(std::uint64_t position) {
    // Thresholds 2^k - 60 for k = 6 ... 12.
    unsigned extra = 0;
    while (extra < kMaxExtraBits && position >= (std::uint64_t{1} << (extra + 6)) - 60) ++extra;
    return extra;
}

class DistillDecoder : public Decoder {
public:
    void decode(ByteSource& compressed, Stage& out) override {
        std::vector<std::uint32_t>& tree = tree_;
        std::vector<std::uint8_t>& window = window_;
        LsbBitReader bits(compressed, {input_.get(), ByteInput::kBufferSize});
        readTree(bits, tree);
        OutputBuffer output(out, storage_);
        std::fill(window.begin(), window.end(), kBlank);
        std::uint64_t position = 0;
        auto emit = [&](std::uint8_t byte) {
            window[position++ % kWindow] = byte;
            output.put(byte);
            return output.room();
        };
        for (;;) {
            std::int64_t symbol = readSymbol(bits, tree);
            if (symbol < 0 || symbol == kEnd) break;
            if (symbol < 256) {
                if (!emit(static_cast<std::uint8_t>(symbol))) return;
                continue;
            }
            std::uint64_t length = static_cast<std::uint64_t>(symbol) - (kEnd + 1) + kMinMatch;
            std::uint64_t distance = 0;
            if (!readDistance(bits, position, distance)) break;
            // Before the first 8 KiB, position - distance may wrap below zero on
            // purpose: 2^64 is a multiple of the window, so the index lands on
            // the blanks not yet overwritten (a distance is at most 8192).
            for (std::uint64_t i = 0; i < length; ++i)
                if (!emit(window[(position - distance) % kWindow])) return;
        }
        output.flush();
    }

private:
    static bool readDistance(LsbBitReader& bits, std::uint64_t position, std::uint64_t& distance) {
        unsigned available = bits.fill(kDistillOffsetCodeMaxBits);
        const DistillOffsetCode& code = distillOffsetLookup()[bits.peek(kDistillOffsetCodeMaxBits)];
        if (code.length > available) return false;
        bits.consume(code.length);
        unsigned extra = extraDistanceBits(position);
        std::uint32_t low = 0;
        if (extra > 0 && !bits.read(extra, low)) return false;
        distance = (std::uint64_t{code.symbol} << extra) + low + 1;
        return true;
    }

    std::unique_ptr<std::uint8_t[]> input_ = ByteInput::makeBuffer();
    OutputStorage storage_;
    std::vector<std::uint32_t> tree_;
    std::vector<std::uint8_t> window_ = std::vector<std::uint8_t>(kWindow);
};

}  // namespace

std::unique_ptr<Decoder> makeDistillDecoder() { return std::make_unique<DistillDecoder>(); }

}  // namespace archive::arc
