#include "archive/dwc/lzw_frozen_parse.h"

#include <algorithm>
#include <cstring>

namespace archive::dwc {

namespace {

// The empty string: the root of the table's strings, below the literals.
constexpr std::uint16_t kRoot = 0xFFFF;

}  // namespace

FrozenParse::FrozenParse()
    : parent_(new std::uint16_t[lzw::kTableSize]),
      length_(new std::uint16_t[lzw::kTableSize]),
      suffix_(new std::uint16_t[lzw::kTableSize]) {
    for (std::uint32_t c = 0; c < lzw::kFirstFreeCode; ++c) {
        parent_[c] = kRoot;
        length_[c] = 1;
        suffix_[c] = kRoot;
    }
    byLength_.reserve(lzw::kTableSize);
    lengthCounts_.reserve(lzw::kTableSize + 2);
}

void FrozenParse::start(const EncoderTable& table, CodeWriter& codes) {
    table_ = &table;
    codes_ = &codes;
    start_ = end_ = 0;
    levelHigh_ = 0;
    learnStrings();
}

// What the table's strings are: their prefixes and lengths (a string's
// prefix always has the smaller code), then, shorter strings first, each
// one's longest proper suffix in the table, found by the suffix of its
// prefix as Aho-Corasick does.
void FrozenParse::learnStrings() {
    const EncoderTable& table = *table_;
    longestString_ = 1;
    std::vector<std::uint32_t>& count = lengthCounts_;
    count.assign(lzw::kTableSize + 2, 0);
    for (std::uint32_t code = lzw::kFirstFreeCode; code < table.nextCode(); ++code) {
        const std::uint32_t string = table.stringOf(code);
        if (string == EncoderTable::kNoString) {
            length_[code] = 0;
            continue;
        }
        const std::uint32_t prefix = string >> 8;
        parent_[code] = static_cast<std::uint16_t>(prefix);
        length_[code] = static_cast<std::uint16_t>(length_[prefix] + 1);
        longestString_ = std::max<std::uint32_t>(longestString_, length_[code]);
        ++count[length_[code] + 1];
    }
    for (std::size_t length = 1; length < count.size(); ++length) count[length] += count[length - 1];
    byLength_.assign(count[lzw::kTableSize + 1], 0);
    for (std::uint32_t code = lzw::kFirstFreeCode; code < table.nextCode(); ++code)
        if (length_[code] != 0) byLength_[count[length_[code]]++] = code;
    for (std::uint32_t code : byLength_) {
        const std::uint32_t byte = table.stringOf(code) & 0xFF;
        std::uint32_t suffix = suffix_[parent_[code]];
        for (;;) {
            if (suffix == kRoot) {
                suffix_[code] = static_cast<std::uint16_t>(byte);
                break;
            }
            if (std::uint32_t longer = table.find(suffix, byte)) {
                suffix_[code] = static_cast<std::uint16_t>(longer);
                break;
            }
            suffix = suffix_[suffix];
        }
    }
}

void FrozenParse::write(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    if (end_ + bytes.size() > window_.size() && start_ > 0) {
        // Everything kept lies at or after start_: move it to the front.
        std::memmove(window_.data(), window_.data() + start_, end_ - start_);
        if (levelHigh_ > 0) {
            levelHigh_ -= start_;
            scanned_ -= start_;
        }
        end_ -= start_;
        start_ = 0;
    }
    if (end_ + bytes.size() > window_.size()) window_.resize(end_ + bytes.size());
    std::memcpy(window_.data() + end_, bytes.data(), bytes.size());
    end_ += bytes.size();
    encode(false);
}

void FrozenParse::finish() { encode(true); }

// The Aho-Corasick scan one byte on: from the longest string in the table
// ending before `byte` (kRoot for none) to the longest ending with it. A
// literal that cannot be extended fails to the empty string, from which
// every byte is a literal.
inline std::uint32_t FrozenParse::scanStep(std::uint32_t state, std::uint32_t byte) const {
    if (state == kRoot) return byte;
    for (;;) {
        if (std::uint32_t longer = table_->find(state, byte)) return longer;
        if (state < lzw::kFirstFreeCode) return byte;
        state = suffix_[state];
    }
}

// The positions that the strings written so far plus one more can reach end
// at levelHigh_ (the end of the longest string at start_); the next such
// stretch ends where the furthest-reaching string starting by levelHigh_
// ends. The string written ends at the latest start of such a
// furthest-reaching string, which is where the next string begins.
void FrozenParse::encode(bool final) {
    while (start_ < end_) {
        if (levelHigh_ == 0) {
            if (!final && end_ - start_ < std::size_t{longestString_} + 2) return;
            longest_ = longestMatch(start_);
            levelHigh_ = start_ + longest_.length;
            scanned_ = start_;
            scanState_ = kRoot;
        }
        if (levelHigh_ == end_) {
            if (!final) return;
            codes_->put(longest_.node);   // the longest string here runs to the end
            start_ = end_;
            break;
        }
        if (!final && end_ - levelHigh_ < std::size_t{longestString_} + 2) return;
        // Every string that ends past levelHigh_ and starts by it starts in
        // this stretch: strings from earlier positions end by levelHigh_. The
        // longest string ending at e starts no earlier as e grows, so the
        // furthest end is the last e whose longest string starts by levelHigh_.
        // The scan state is carried in locals: the longest string ending at
        // `e` (the bytes before e), from levelHigh_ + 1 on, where it always
        // starts by levelHigh_ (it holds at least the byte before).
        const std::uint8_t* window = window_.data();
        std::size_t e = scanned_;
        std::uint32_t state = scanState_;
        while (e <= levelHigh_) state = scanStep(state, window[e++]);
        for (;;) {
            if (e == end_) {
                scanned_ = e;
                scanState_ = state;
                break;
            }
            const std::uint32_t next = scanStep(state, window[e]);
            if (e + 1 - length_[next] > levelHigh_) {
                scanned_ = e + 1;
                scanState_ = next;
                break;
            }
            state = next;
            ++e;
        }
        const std::size_t furthest = e;
        // Of the strings ending there, the shortest that starts by levelHigh_.
        std::uint32_t furthestNode = state;
        for (std::uint32_t suffix = suffix_[furthestNode]; suffix != kRoot && furthest - length_[suffix] <= levelHigh_; suffix = suffix_[suffix])
            furthestNode = suffix;
        const std::size_t next = furthest - length_[furthestNode];
        codes_->put(prefixOf(longest_, static_cast<std::uint32_t>(next - start_)));
        start_ = next;
        levelHigh_ = furthest;
        longest_ = {furthestNode, length_[furthestNode]};
    }
}

// The longest string in the table at `at`.
FrozenParse::Match FrozenParse::longestMatch(std::size_t at) const {
    std::uint32_t node = window_[at];
    std::uint32_t length = 1;
    while (at + length < end_) {
        const std::uint32_t child = table_->find(node, window_[at + length]);
        if (child == 0) break;
        node = child;
        ++length;
    }
    return {node, length};
}

// The code of the first `length` bytes of `match`'s string.
std::uint32_t FrozenParse::prefixOf(Match match, std::uint32_t length) const {
    std::uint32_t node = match.node;
    for (std::uint32_t have = match.length; have > length; --have) node = parent_[node];
    return node;
}

}  // namespace archive::dwc
