// Method 10 (crushed), written from the format facts: greedy longest match
// over a dictionary of 8192 strings that recycles its least used entry once
// full, coded in the prefixed or the uniform mode as the last 500 symbols
// call for.

#include <array>
#include <map>
#include <memory>
#include <stdexcept>

#include "archive/arc/support/bit_writer.h"
#include "archive/arc/support/encoders.h"

namespace arc_test {

namespace {

constexpr std::uint32_t kEnd = 256;
constexpr std::uint32_t kFirst = 257;
constexpr std::uint32_t kSize = 8192;

// A string is the string of its prefix code plus one last byte, down to a code below 256, which is
// a plain byte. children is the same relation turned round, for the encoder's search.
struct Dictionary {
    std::array<std::uint32_t, kSize> prefix{};
    std::array<std::uint8_t, kSize> last{};
    std::array<int, kSize> usage{};
    std::map<std::pair<std::uint32_t, std::uint8_t>, std::uint32_t> children;
    std::uint32_t count = kFirst;
    std::uint32_t scan = kFirst;

    std::uint8_t firstByte(std::uint32_t code) const {
        for (unsigned steps = 0; code >= kFirst; ++steps) {
            if (steps > kSize) throw std::logic_error("crush string loops");
            code = prefix[code];
        }
        return static_cast<std::uint8_t>(code);
    }
    // Refreshes the whole prefix chain, so the shorter strings a used string is built on are not
    // recycled ahead of it.
    void markUsed(std::uint32_t code) {
        for (unsigned steps = 0; code >= kFirst && steps < kSize; ++steps) {
            usage[code] = 4;
            code = prefix[code];
        }
    }
    // Sweeps round the table from the slot after the last stop, lowering each usage it passes, and
    // ends at the first that is 0. With usages 2 and 1 next in line they become 1 and 0, and the
    // second is taken. If a full round finds no 0, the first slot with the lowest usage wins.
    std::uint32_t pickVictim() {
        std::uint32_t at = scan;
        std::uint32_t best = 0;
        int bestUsage = 1000;
        for (std::uint32_t step = 0; step < kSize - kFirst; ++step) {
            at = at + 1 < kSize ? at + 1 : kFirst;
            if (usage[at] > 0) --usage[at];
            if (usage[at] < bestUsage) {
                best = at;
                bestUsage = usage[at];
            }
            if (usage[at] == 0) break;
        }
        scan = at;
        return best;
    }
    void add(std::uint32_t from, std::uint8_t byte) {
        std::uint32_t slot = count;
        if (count < kSize) {
            ++count;
        } else {
            slot = pickVictim();
            // The old key is built from the slot's present prefix and last byte, so it must go
            // before they are overwritten.
            children.erase({prefix[slot], last[slot]});
        }
        prefix[slot] = from;
        last[slot] = byte;
        usage[slot] = 2;
        children[{from, byte}] = slot;
    }
};

struct Coding {
    std::array<bool, 500> history{};
    unsigned at = 0;
    unsigned strings = 0;
    bool uniform = false;
    unsigned size = 1;
    long long bump = 2;

    // Number of strings at which codes outgrow size bits. Prefixed mode writes code - 256, uniform
    // mode the whole code, hence 256 fewer: at 9 bits, 256 strings make 512 the highest code,
    // which needs 10. A full dictionary has 7935 strings, below both limits at 13 bits.
    long long threshold() const { return (1LL << size) - (uniform ? 256 : 0); }
    void record(bool wasString, std::uint32_t dictionarySize) {
        // The oldest of the 500 flags leaves as the new one enters. All start false, so uniform
        // mode needs at least 375 strings written.
        strings = strings + wasString - history[at];
        history[at] = wasString;
        at = (at + 1) % 500;
        bool wantUniform = strings >= 375;
        if (wantUniform != uniform) {
            uniform = wantUniform;
            bump = threshold();
        }
        if (static_cast<long long>(dictionarySize - kFirst) >= bump) {
            ++size;
            bump = threshold();
        }
    }
    void write(LsbBitWriter& out, std::uint32_t code) const {
        if (uniform) {
            // Plain bytes are inverted in uniform mode, 0x41 becoming 0xBE; they stay below 256
            // and cannot collide with other codes.
            std::uint32_t value = code < 256 ? code ^ 0xFF : code;
            if (value >= (1u << size)) throw std::logic_error("crush code does not fit");
            out.write(value, size);
        } else if (code < 256) {
            out.write(0, 1);
            out.write(code, 8);
        } else {
            if (code - 256 >= (1u << size)) throw std::logic_error("crush code does not fit");
            out.write(1, 1);
            out.write(code - 256, size);
        }
    }
};

}  // namespace

Bytes encodeCrushed(const Bytes& original) {
    Bytes data = encodeRle90(original);
    auto dictionary = std::make_unique<Dictionary>();
    Coding coding;
    LsbBitWriter out;
    std::uint32_t previous = kEnd;
    std::size_t i = 0;
    while (i < data.size()) {
        std::uint32_t code = data[i++];
        while (i < data.size()) {
            auto child = dictionary->children.find({code, data[i]});
            if (child == dictionary->children.end()) break;
            code = child->second;
            ++i;
        }
        // The code is written in the mode and width left by earlier symbols, before this one is
        // recorded. markUsed() comes before add(), so the chain just used is fresh when a victim
        // is sought. The first code has no predecessor and adds no string.
        coding.write(out, code);
        dictionary->markUsed(code);
        if (previous != kEnd) dictionary->add(previous, dictionary->firstByte(code));
        previous = code;
        coding.record(code >= kFirst, dictionary->count);
    }
    coding.write(out, kEnd);
    return out.bytes();
}

}  // namespace arc_test
