#include "archive/dwc/lzw_best_encoder.h"

#include <algorithm>
#include <cstring>

namespace archive::dwc {

namespace {

// While the table grows, a shorter string is taken only for a next string
// that reaches at least this much further.
constexpr std::uint64_t kGrowthGain = 2;
// While the table grows, at most this many shorter lengths are tried per
// string (the lookahead is a heuristic there, so its cost is bounded).
constexpr std::uint32_t kGrowthCandidates = 16;
// The empty string: the root of the table's strings, below the literals.
constexpr std::uint16_t kRoot = 0xFFFF;

}  // namespace

BestLzwEncoder::BestLzwEncoder(Growth growth)
    : growth_(growth),
      parent_(new std::uint16_t[lzw::kTableSize]),
      last_(new std::uint8_t[lzw::kTableSize]),
      length_(new std::uint16_t[lzw::kTableSize]),
      height_(new std::uint16_t[lzw::kTableSize]),
      suffix_(new std::uint16_t[lzw::kTableSize]),
      extensions_(new std::uint64_t[lzw::kTableSize]) {
    for (std::uint32_t c = 0; c < lzw::kFirstFreeCode; ++c) {
        parent_[c] = kRoot;
        last_[c] = static_cast<std::uint8_t>(c);
        length_[c] = 1;
        suffix_[c] = kRoot;
    }
    strings_.reserve(lzw::kTableSize);
}

void BestLzwEncoder::begin(ByteSink& out) {
    table_.reset();
    codes_.begin(out);
    start_ = end_ = 0;
    strings_.clear();
    std::fill_n(height_.get(), lzw::kFirstFreeCode, 0);
    std::fill_n(extensions_.get(), lzw::kFirstFreeCode, 0);
    longestString_ = 1;
    frozen_ = false;
    levelHigh_ = 0;
    next_ = {};
}

void BestLzwEncoder::write(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    if (end_ + bytes.size() > window_.size() && start_ > 0) {
        // Everything kept lies at or after start_: move it to the front.
        std::memmove(window_.data(), window_.data() + start_, end_ - start_);
        if (frozen_ && levelHigh_ > 0) {
            std::memmove(scan_.data(), scan_.data() + start_, (scanned_ - start_ + 1) * sizeof scan_[0]);
            levelHigh_ -= start_;
            scanned_ -= start_;
        }
        end_ -= start_;
        start_ = 0;
    }
    if (end_ + bytes.size() > window_.size()) {
        window_.resize(end_ + bytes.size());
        scan_.resize(window_.size() + 1);
    }
    std::memcpy(window_.data() + end_, bytes.data(), bytes.size());
    end_ += bytes.size();
    if (!frozen_) encodeGrowing(false);
    if (frozen_) encodeFrozen(false);
}

void BestLzwEncoder::finish() {
    if (!frozen_) encodeGrowing(true);
    if (frozen_) encodeFrozen(true);
    codes_.finish();
}

// While the table grows: chooses and writes strings while the window holds
// all that the choice may look at (the strings at every position the first
// one may end at, each at most the longest in the table plus one byte).
void BestLzwEncoder::encodeGrowing(bool final) {
    while (start_ < end_) {
        if (!final && end_ - start_ < 2 * std::size_t{longestString_} + 3) return;
        bool probed = next_.length == 0;
        Match longest = probed ? longestMatch(start_) : next_;
        next_ = {};
        std::uint32_t length = growth_ == Growth::lookahead ? lookahead(start_, longest) : longest.length;
        std::uint32_t code = prefixOf(longest, length);
        codes_.put(code);
        std::size_t after = start_ + length;
        start_ = after;
        if (after == end_) continue;   // the last string: it makes no entry
        std::uint8_t nextByte = window_[after];
        std::uint32_t made = table_.nextCode();
        addString(code, nextByte, probed && length == longest.length);
        // The new string may lengthen the match already found for the next
        // position (when that match is this very string, and the byte after it
        // is the byte the new string ends with).
        if (next_.length == length && next_.node == code && after + length < end_ && window_[after + length] == nextByte &&
            table_.find(code, nextByte) == made)
            next_ = {made, length + 1};
        if (table_.full()) {
            startFrozen();
            return;
        }
    }
}

// The table is full: gives every string its longest proper suffix in the
// table, shorter strings first, so that one pass over the input (scanTo)
// finds at each position the strings that end there.
void BestLzwEncoder::startFrozen() {
    frozen_ = true;
    levelHigh_ = 0;
    next_ = {};
    std::vector<std::uint32_t> first(longestString_ + 2, 0);
    for (std::uint32_t code : strings_) ++first[length_[code] + 1];
    for (std::size_t length = 1; length < first.size(); ++length) first[length] += first[length - 1];
    std::vector<std::uint32_t> byLength(strings_.size());
    for (std::uint32_t code : strings_) byLength[first[length_[code]]++] = code;
    for (std::uint32_t code : byLength) {
        std::uint32_t byte = last_[code];
        std::uint32_t suffix = suffix_[parent_[code]];
        for (;;) {
            if (suffix == kRoot) {
                suffix_[code] = static_cast<std::uint16_t>(byte);
                break;
            }
            if (std::uint32_t longer = table_.find(suffix, byte)) {
                suffix_[code] = static_cast<std::uint16_t>(longer);
                break;
            }
            suffix = suffix_[suffix];
        }
    }
}

// The frozen table. The positions that the strings written so far plus one
// more can reach end at levelHigh_ (the end of the longest string at
// start_); the next such stretch ends where the furthest-reaching string
// starting by levelHigh_ ends. The string written
// ends at the latest start of such a furthest-reaching string, which is where
// the next string begins (a string choosing so is on a shortest path: this
// is the greedy choice by the next string's reach, which is optimal for a
// table that holds every prefix of its strings).
void BestLzwEncoder::encodeFrozen(bool final) {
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
            codes_.put(longest_.node);   // the longest string here runs to the end
            start_ = end_;
            break;
        }
        if (!final && end_ - levelHigh_ < std::size_t{longestString_} + 2) return;
        // Every string that ends past levelHigh_ and starts by it starts in
        // this stretch: strings from earlier positions end by levelHigh_. The
        // longest string ending at e starts no earlier as e grows, so the
        // furthest end is the last e whose longest string starts by levelHigh_.
        std::size_t e = levelHigh_ + 1;
        for (; e <= end_; ++e) {
            scanTo(e);
            if (e - length_[scan_[e]] > levelHigh_) break;
        }
        const std::size_t furthest = e - 1;
        // Of the strings ending there, the shortest that starts by levelHigh_.
        std::uint32_t furthestNode = scan_[furthest];
        for (std::uint32_t suffix = suffix_[furthestNode]; suffix != kRoot && furthest - length_[suffix] <= levelHigh_; suffix = suffix_[suffix])
            furthestNode = suffix;
        std::size_t next = furthest - length_[furthestNode];
        codes_.put(prefixOf(longest_, static_cast<std::uint32_t>(next - start_)));
        start_ = next;
        levelHigh_ = furthest;
        longest_ = {furthestNode, length_[furthestNode]};
    }
}

// Runs the Aho-Corasick scan on to `position`: scan_[e] becomes the longest
// string in the table ending at e.
void BestLzwEncoder::scanTo(std::size_t position) {
    std::uint32_t state = scanState_;
    while (scanned_ < position) {
        std::uint32_t byte = window_[scanned_];
        for (;;) {
            if (state == kRoot) {
                state = byte;
                break;
            }
            if (mayExtend(state, byte)) {
                if (std::uint32_t longer = table_.find(state, byte)) {
                    state = longer;
                    break;
                }
            }
            state = suffix_[state];
        }
        scan_[++scanned_] = static_cast<std::uint16_t>(state);
    }
    scanState_ = state;
}

// While the table grows, with the lookahead: the length of the string to
// write at `at`, whose longest match is `longest`.
std::uint32_t BestLzwEncoder::lookahead(std::size_t at, const Match& longest) {
    const std::uint32_t greedy = longest.length;
    if (greedy == 1 || at + greedy >= end_) return greedy;
    // What the longest string leads to; its own entry (the longest string
    // plus the next byte) may already serve the next one.
    std::uint32_t chosen = greedy;
    std::uint64_t best = reachOf(at + greedy, 0, longest.node);
    Match chosenNext = next_;
    const std::uint32_t shortest = greedy - std::min(greedy - 1, kGrowthCandidates);
    for (std::uint32_t length = greedy - 1; length >= shortest; --length) {
        std::uint64_t reach = reachOf(at + length, best + kGrowthGain, 0);
        if (reach >= best + kGrowthGain) {
            best = reach;
            chosen = length;
            chosenNext = next_;
        }
    }
    next_ = chosenNext;
    return chosen;
}

// How far a string starting at `at` reaches: at + the length of the longest
// match there, which is left in next_. When that cannot come to `atLeast`
// (judged by the longest extension of the strings on the way), it gives up
// early and returns less than `atLeast`. `extraNode`, when not 0, is a string
// about to get the entry "itself plus the byte at `at`", which counts as in
// the table for the reach (next_ keeps the match without it).
std::uint64_t BestLzwEncoder::reachOf(std::size_t at, std::uint64_t atLeast, std::uint32_t extraNode) {
    std::uint32_t node = window_[at];
    std::uint32_t length = 1;
    for (;;) {
        if (at + length + height_[node] + (extraNode != 0) < atLeast) return 0;
        if (at + length >= end_ || !mayExtend(node, window_[at + length])) break;
        std::uint32_t child = table_.find(node, window_[at + length]);
        if (child == 0) break;
        node = child;
        ++length;
    }
    next_ = {node, length};
    bool extended = node == extraNode && at + length < end_ && window_[at + length] == window_[at];
    return at + length + extended;
}

// The longest string in the table at `at`.
BestLzwEncoder::Match BestLzwEncoder::longestMatch(std::size_t at) const {
    std::uint32_t node = window_[at];
    std::uint32_t length = 1;
    while (at + length < end_) {
        std::uint32_t child = table_.find(node, window_[at + length]);
        if (child == 0) break;
        node = child;
        ++length;
    }
    return {node, length};
}

// The code of the first `length` bytes of `match`'s string.
std::uint32_t BestLzwEncoder::prefixOf(Match match, std::uint32_t length) const {
    std::uint32_t node = match.node;
    for (std::uint32_t have = match.length; have > length; --have) node = parent_[node];
    return node;
}

// Makes the decoder's entry for `prefix` `byte`; `knownAbsent` when a look-up
// since the last entry found the string missing. A string the table holds
// already gets nothing but the used-up code.
void BestLzwEncoder::addString(std::uint32_t prefix, std::uint8_t byte, bool knownAbsent) {
    std::uint32_t made = table_.nextCode();
    if (knownAbsent) {
        table_.addNew(prefix, byte);
    } else if (table_.add(prefix, byte) != made) {
        return;
    }
    parent_[made] = static_cast<std::uint16_t>(prefix);
    last_[made] = byte;
    extensions_[made] = 0;
    extensions_[prefix] |= std::uint64_t{1} << (byte & 63);
    length_[made] = static_cast<std::uint16_t>(length_[prefix] + 1);
    strings_.push_back(made);
    longestString_ = std::max<std::uint32_t>(longestString_, length_[made]);
    if (growth_ != Growth::lookahead) return;
    // The lengths of the longest extensions, along the new string's prefixes.
    height_[made] = 0;
    std::uint32_t node = prefix;
    for (std::uint16_t height = 1; height_[node] < height; ++height) {
        height_[node] = height;
        if (node < lzw::kFirstFreeCode) break;
        node = parent_[node];
    }
}

}  // namespace archive::dwc
