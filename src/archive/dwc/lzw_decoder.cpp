#include "archive/dwc/lzw_decoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "archive/common/byte_input.h"
#include "archive/dwc/lzw_schedule.h"

namespace archive::dwc {

namespace {

constexpr std::size_t kOutputFlushSize = 1 << 16;

// Pulls bits most significant first from a byte source.
class BitReader {
public:
    BitReader(ByteSource& source, std::span<std::uint8_t> buffer) : input_(source, buffer) {}

    // The next `width` (<= 24) bits, or false when the data has ended first.
    bool read(unsigned width, std::uint32_t& value) {
        while (count_ < width) {
            int byte = input_.get();
            if (byte < 0) return false;
            bits_ = (bits_ << 8) | static_cast<std::uint64_t>(byte);
            count_ += 8;
        }
        count_ -= width;
        value = static_cast<std::uint32_t>(bits_ >> count_) & ((1u << width) - 1);
        return true;
    }

private:
    ByteInput input_;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

// The string table: every entry is its prefix's string plus one byte. Strings
// are written out back to front, straight into the output buffer. Only the
// literals are set up beforehand: every later entry is written when a code
// defines it, before any code can name it, so the table needs no clearing
// between members.
struct StringTable {
    std::array<std::uint16_t, lzw::kTableSize> prefix{};
    std::array<std::uint8_t, lzw::kTableSize> last{};
    std::array<std::uint8_t, lzw::kTableSize> first{};
    std::array<std::uint16_t, lzw::kTableSize> length{};

    StringTable() {
        for (unsigned c = 0; c < lzw::kFirstFreeCode; ++c) {
            last[c] = first[c] = static_cast<std::uint8_t>(c);
            length[c] = 1;
        }
    }

    void add(unsigned code, unsigned prefixCode, std::uint8_t byte) {
        prefix[code] = static_cast<std::uint16_t>(prefixCode);
        last[code] = byte;
        first[code] = first[prefixCode];
        length[code] = static_cast<std::uint16_t>(length[prefixCode] + 1);
    }

    // Writes the string of `code` at `out` (room for length[code] bytes).
    void spell(unsigned code, std::uint8_t* out) const {
        std::uint8_t* at = out + length[code];
        while (code >= lzw::kFirstFreeCode) {
            *--at = last[code];
            code = prefix[code];
        }
        *--at = static_cast<std::uint8_t>(code);
    }
};

// Output collected in a buffer with room for one longest string past the
// flush mark, handed on in large pieces and cut at the expected size.
class OutputBuffer {
public:
    static constexpr std::size_t kStorageSize = kOutputFlushSize + lzw::kTableSize;
    // Writes into `storage` (kStorageSize bytes, kept by the caller).
    OutputBuffer(ByteSink& sink, std::uint64_t limit, std::uint8_t* storage) : sink_(sink), limit_(limit), bytes_(storage) {}

    std::uint8_t* reserve() { return bytes_ + used_; }
    void commit(std::size_t count) {
        used_ += count;
        if (used_ >= kOutputFlushSize) flush();
    }
    std::uint64_t produced() const { return flushed_ + used_; }
    bool complete() const { return produced() >= limit_; }
    void flush() {
        std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(used_, limit_ - std::min(limit_, flushed_)));
        if (keep > 0) sink_.write(std::span<const std::uint8_t>(bytes_, keep));
        flushed_ += used_;
        used_ = 0;
    }

private:
    ByteSink& sink_;
    std::uint64_t limit_;
    std::uint8_t* bytes_;   // not zero-filled: only decoded strings go on
    std::size_t used_ = 0;
    std::uint64_t flushed_ = 0;
};

}  // namespace

// What one decoder keeps from member to member; each member gets a bit reader
// and an output buffer of its own over these bytes (local objects, whose state
// the compiler can keep in registers while strings are stored).
struct LzwDecoder::State {
    StringTable table;
    std::unique_ptr<std::uint8_t[]> input = ByteInput::makeBuffer();
    std::unique_ptr<std::uint8_t[]> output{new std::uint8_t[OutputBuffer::kStorageSize]};
};

LzwDecoder::LzwDecoder() : state_(std::make_unique<State>()) {}
LzwDecoder::~LzwDecoder() = default;

void decodeLzw(ByteSource& compressed, ByteSink& out, std::uint64_t originalSize) {
    LzwDecoder decoder;
    decoder.decode(compressed, out, originalSize);
}

void LzwDecoder::decode(ByteSource& compressed, ByteSink& out, std::uint64_t originalSize) {
    BitReader bits(compressed, {state_->input.get(), ByteInput::kBufferSize});
    StringTable* table = &state_->table;
    OutputBuffer output(out, originalSize, state_->output.get());
    unsigned nextFree = lzw::kFirstFreeCode;
    unsigned previous = 0;
    unsigned width = lzw::kMinWidth;

    for (std::uint64_t n = 1; !output.complete(); ++n) {
        std::uint32_t code = 0;
        if (lzw::controlFieldBefore(n)) {
            if (!bits.read(lzw::kControlFieldBits, code)) break;
            if (code != 0) throw FormatError("unsupported LZW control code " + std::to_string(code));
            width = lzw::codeWidth(n);
        }
        if (!bits.read(width, code)) break;
        if (n == 1) {
            if (code >= lzw::kFirstFreeCode) throw FormatError("bad LZW data (first code " + std::to_string(code) + " is no literal)");
        } else {
            // A code may name the entry being made right now (the string just
            // seen plus its own first byte), never one beyond it.
            bool makesEntry = nextFree < lzw::kTableSize;
            if (code > nextFree || (code == nextFree && !makesEntry))
                throw FormatError("bad LZW code " + std::to_string(code) + " (at most " + std::to_string(nextFree - (makesEntry ? 0 : 1)) + " allowed)");
            if (makesEntry) {
                std::uint8_t firstByte = code == nextFree ? table->first[previous] : table->first[code];
                table->add(nextFree++, previous, firstByte);
            }
        }
        table->spell(code, output.reserve());
        output.commit(table->length[code]);
        previous = code;
    }
    output.flush();
    if (output.produced() < originalSize)
        throw FormatError("compressed data ends early (" + std::to_string(output.produced()) + " of " + std::to_string(originalSize) + " bytes)");
}

}  // namespace archive::dwc
