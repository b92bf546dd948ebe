// Method 10, PAK's "crushed": LZW with a dictionary of 8192 strings that,
// once full, replaces its least used entry, and two ways of coding a symbol
// that it switches between by how many of the last 500 symbols were strings.
// Bits are LSB first; 256 ends the data; RLE90 follows (added by the method
// table).
//
//   prefixed mode: a flag bit, then 8 bits of a literal (0) or `size` bits of
//                  a string code minus 256 (1);
//   uniform mode:  `size` bits; below 256 a literal with its bits inverted.

#include <array>
#include <string>
#include <vector>

#include "archive/arc/byte_input.h"
#include "archive/arc/decoder.h"
#include "archive/arc/output_buffer.h"

namespace archive::arc {

namespace {

constexpr std::uint32_t kEnd = 256;
constexpr std::uint32_t kFirstString = 257;
constexpr std::uint32_t kEntries = 8192;
constexpr unsigned kHistory = 500;
constexpr unsigned kUniformThreshold = 375;
constexpr std::uint8_t kUsedUsage = 4;
constexpr std::uint8_t kNewUsage = 2;

class CrushDictionary {
public:
    CrushDictionary() {
        for (std::uint32_t c = 0; c < 256; ++c) last_[c] = static_cast<std::uint8_t>(c);
    }
    // Forgets every string, as a member starts. Nothing else needs clearing:
    // the literals never change, and an entry's fields are written when it is
    // added, before any code can name it or the victim scan can reach it.
    void reset() {
        size_ = kFirstString;
        scanPosition_ = kFirstString;
    }
    std::uint32_t size() const { return size_; }
    bool contains(std::uint32_t code) const { return code < size_ && code != kEnd; }

    // Writes the string of `code` into `out` (room for kEntries bytes); returns its length.
    std::size_t spell(std::uint32_t code, std::uint8_t* out) const {
        std::size_t length = 0;
        std::array<std::uint8_t, kEntries>& reversed = scratch_;
        while (code >= kFirstString) {
            if (length == kEntries - 1) throw FormatError("crushed string loops");
            reversed[length++] = last_[code];
            code = prefix_[code];
        }
        reversed[length++] = static_cast<std::uint8_t>(code);
        for (std::size_t i = 0; i < length; ++i) out[i] = reversed[length - 1 - i];
        return length;
    }

    void markUsed(std::uint32_t code) {
        for (std::size_t steps = 0; code >= kFirstString && steps < kEntries; ++steps) {
            usage_[code] = kUsedUsage;
            code = prefix_[code];
        }
    }

    void add(std::uint32_t prefix, std::uint8_t byte) {
        std::uint32_t slot = size_ < kEntries ? size_++ : victim();
        prefix_[slot] = static_cast<std::uint16_t>(prefix);
        last_[slot] = byte;
        usage_[slot] = kNewUsage;
    }

private:
    // The least used entry (of equals, the first one seen), found by a scan
    // that ages every entry it passes.
    std::uint32_t victim() {
        std::uint32_t position = scanPosition_;
        std::uint32_t best = 0;
        unsigned bestUsage = 256;
        for (std::uint32_t step = 0; step < kEntries - kFirstString; ++step) {
            position = position + 1 < kEntries ? position + 1 : kFirstString;
            if (usage_[position] > 0) --usage_[position];
            if (usage_[position] < bestUsage) {
                best = position;
                bestUsage = usage_[position];
            }
            if (usage_[position] == 0) break;
        }
        scanPosition_ = position;
        return best;
    }

    std::array<std::uint16_t, kEntries> prefix_{};
    std::array<std::uint8_t, kEntries> last_{};
    std::array<std::uint8_t, kEntries> usage_{};
    mutable std::array<std::uint8_t, kEntries> scratch_{};
    std::uint32_t size_ = kFirstString;
    std::uint32_t scanPosition_ = kFirstString;  // so the first scan starts at 258, as unar's does
};

// Which coding mode the recent symbols call for, and the code size.
class CrushCoding {
public:
    bool uniform() const { return uniform_; }
    unsigned size() const { return size_; }

    void record(bool wasString, std::uint32_t dictionarySize) {
        strings_ += wasString;
        strings_ -= history_[position_];
        history_[position_] = wasString;
        position_ = (position_ + 1) % kHistory;
        bool wantUniform = strings_ >= kUniformThreshold;
        if (wantUniform != uniform_) {
            uniform_ = wantUniform;
            bump_ = threshold();
        }
        if (dictionarySize - kFirstString >= bump_) {
            ++size_;
            bump_ = threshold();
        }
    }

private:
    std::int64_t threshold() const { return (std::int64_t{1} << size_) - (uniform_ ? 256 : 0); }
    std::array<bool, kHistory> history_{};
    unsigned position_ = 0;
    unsigned strings_ = 0;
    bool uniform_ = false;
    unsigned size_ = 1;
    std::int64_t bump_ = 2;
};

class CrushDecoder : public Decoder {
public:
    CrushDecoder() : dictionary_(std::make_unique<CrushDictionary>()), storage_(kEntries + 1) {}

    void decode(ByteSource& compressed, Stage& out) override {
        CrushDictionary* dictionary = dictionary_.get();
        dictionary->reset();
        CrushCoding coding;
        LsbBitReader bits(compressed, {input_.get(), ByteInput::kBufferSize});
        OutputBuffer output(out, storage_);
        std::uint32_t previous = kEnd;  // kEnd: no previous string yet
        std::uint32_t code = 0;
        while (readSymbol(bits, coding, code) && code != kEnd) {
            std::uint8_t* start = output.cursor();
            std::size_t length = 0;
            if (dictionary->contains(code)) {
                length = dictionary->spell(code, start);
            } else if (code == dictionary->size() && previous != kEnd) {
                length = dictionary->spell(previous, start);
                start[length++] = start[0];
            } else {
                throw FormatError("invalid crushed code " + std::to_string(code));
            }
            output.advance(length);
            dictionary->markUsed(code);
            if (previous != kEnd) dictionary->add(previous, start[0]);
            previous = code;
            coding.record(code >= kFirstString, dictionary->size());
            if (coding.size() > 16) throw FormatError("crushed code size grows beyond 16 bits");
            if (!output.room()) return;
        }
        output.flush();
    }

private:
    static bool readSymbol(LsbBitReader& bits, const CrushCoding& coding, std::uint32_t& code) {
        std::uint32_t value = 0;
        if (coding.uniform()) {
            if (!bits.read(coding.size(), value)) return false;
            code = value < 256 ? value ^ 0xFF : value;
            return true;
        }
        std::uint32_t isString = 0;
        if (!bits.read(1, isString)) return false;
        if (!bits.read(isString ? coding.size() : 8, value)) return false;
        code = isString ? value + 256 : value;
        return true;
    }

    std::unique_ptr<CrushDictionary> dictionary_;  // large: on the heap
    std::unique_ptr<std::uint8_t[]> input_ = ByteInput::makeBuffer();
    OutputStorage storage_;
};

}  // namespace

std::unique_ptr<Decoder> makeCrushDecoder() { return std::make_unique<CrushDecoder>(); }

}  // namespace archive::arc
