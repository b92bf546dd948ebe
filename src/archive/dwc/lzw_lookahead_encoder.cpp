#include "archive/dwc/lzw_lookahead_encoder.h"

#include <algorithm>
#include <cstring>

namespace archive::dwc {

namespace {

// The empty string: the root of the table's strings, below the literals.
constexpr std::uint16_t kRoot = 0xFFFF;

}  // namespace

LookaheadLzwEncoder::LookaheadLzwEncoder(Lookahead lookahead)
    : lookahead_(lookahead),
      parent_(new std::uint16_t[lzw::kTableSize]),
      length_(new std::uint16_t[lzw::kTableSize]),
      pairOf_(new std::uint16_t[lzw::kTableSize]),
      longestAfterPair_(new std::uint16_t[lzw::kTableSize]) {
    for (std::uint32_t c = 0; c < lzw::kFirstFreeCode; ++c) {
        parent_[c] = kRoot;
        length_[c] = 1;
        longestAfterPair_[c] = 0;   // read (and not used) for a missing pair, code 0
    }
}

void LookaheadLzwEncoder::begin(ByteSink& out) {
    table_.reset();
    codes_.begin(out);
    full_ = false;
    fed_ = 0;
    start_ = end_ = 0;
    longestString_ = 1;
    next_ = {};
}

void LookaheadLzwEncoder::write(std::span<const std::uint8_t> bytes) {
    fed_ += bytes.size();
    if (full_) {
        frozen_.write(bytes);
        return;
    }
    if (bytes.empty()) return;
    if (end_ + bytes.size() > window_.size() && start_ > 0) {
        // Everything kept lies at or after start_: move it to the front.
        std::memmove(window_.data(), window_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (end_ + bytes.size() > window_.size()) window_.resize(end_ + bytes.size());
    std::memcpy(window_.data() + end_, bytes.data(), bytes.size());
    end_ += bytes.size();
    encodeGrowing(false);
}

void LookaheadLzwEncoder::finish() {
    if (full_)
        frozen_.finish();
    else
        encodeGrowing(true);
    codes_.finish();
}

// While the table grows: chooses and writes strings while the window holds
// all that the choice may look at (the strings at every position the first
// one may end at, each at most the longest in the table plus one byte).
void LookaheadLzwEncoder::encodeGrowing(bool final) {
    while (start_ < end_) {
        if (!final && end_ - start_ < 2 * std::size_t{longestString_} + 3) return;
        const Match longest = next_.length == 0 ? longestMatch(start_) : next_;
        next_ = {};
        const std::uint32_t length = lookahead(start_, longest);
        const std::uint32_t code = prefixOf(longest, length);
        codes_.put(code);
        const std::size_t after = start_ + length;
        start_ = after;
        if (after == end_) continue;   // the last string: it makes no entry
        const std::uint8_t nextByte = window_[after];
        if (length < longest.length) {
            // The string plus the next byte is a prefix of the longest one:
            // the decoder holds it twice, the table keeps its first code.
            table_.addDuplicate();
        } else {
            // The longest match is exact, so it plus the next byte is new.
            const std::uint32_t made = table_.nextCode();
            addString(code, nextByte);
            // The new string may lengthen the match already found for the
            // next position (when that match is this very string, and the
            // byte after it is the byte the new string ends with).
            if (next_.length == length && next_.node == code && after + length < end_ && window_[after + length] == nextByte)
                next_ = {made, length + 1};
        }
        if (table_.full()) {
            // The rest, from the next string on, goes to the frozen parse.
            full_ = true;
            frozen_.start(table_, codes_);
            frozen_.write(std::span(window_).subspan(start_, end_ - start_));
            if (final) frozen_.finish();
            return;
        }
    }
}

// The two walks below run several times per code: they are inlined into the lookahead.

// The longest string in the table at `at` when it reaches `atLeast`, else
// none (length 0). Its first step is the two-byte string, which has a place
// of its own; it gives up there when no string that begins with those two
// bytes is long enough.
[[gnu::always_inline]] inline LookaheadLzwEncoder::Match LookaheadLzwEncoder::matchReaching(std::size_t at, std::uint64_t atLeast) const {
    const std::uint8_t* window = window_.data();
    if (at + 2 > end_) return {};
    std::uint32_t node = table_.pair(window[at], window[at + 1]);
    if (node == 0 || at + longestAfterPair_[node] < atLeast) return {};
    std::uint32_t length = 2;
    while (at + length < end_) {
        const std::uint32_t child = table_.find(node, window[at + length]);
        if (child == 0) break;
        node = child;
        ++length;
    }
    if (at + length < atLeast) return {};
    return {node, length};
}

// The longest string in the table at `at`, its first step by the two-byte
// string's own place.
[[gnu::always_inline]] inline LookaheadLzwEncoder::Match LookaheadLzwEncoder::longestMatch(std::size_t at) const {
    const std::uint8_t* window = window_.data();
    const std::size_t room = end_ - at;
    if (room < 2) return {window[at], 1};
    const std::uint32_t pair = table_.pair(window[at], window[at + 1]);
    if (pair == 0) return {window[at], 1};
    std::uint32_t node = pair;
    std::uint32_t length = 2;
    while (length < room) {
        const std::uint32_t child = table_.find(node, window[at + length]);
        if (child == 0) break;
        node = child;
        ++length;
    }
    return {node, length};
}

// While the table grows, with the lookahead: the length of the string to
// write at `at`, whose longest match is `longest`; next_ becomes the longest
// match where the string after it begins.
std::uint32_t LookaheadLzwEncoder::lookahead(std::size_t at, const Match& longest) {
    const std::uint32_t greedy = longest.length;
    if (greedy == 1 || at + greedy >= end_) return greedy;
    // What the longest string leads to. Its own entry (the longest string
    // plus the next byte) may lengthen the next one by a byte.
    const std::size_t after = at + greedy;
    Match chosenNext = longestMatch(after);
    const std::size_t end = after + chosenNext.length;
    const bool extended = chosenNext.node == longest.node && end < end_ && window_[end] == window_[after];
    std::uint64_t best = end + extended;
    std::uint32_t chosen = greedy;
    const std::uint32_t shortest = greedy - std::min(greedy - 1, lookahead_.candidates);
    for (std::uint32_t length = greedy - 1; length >= shortest; --length) {
        const Match match = matchReaching(at + length, best + lookahead_.gain);
        if (match.length != 0) {
            best = at + length + match.length;
            chosen = length;
            chosenNext = match;
        }
    }
    next_ = chosenNext;
    return chosen;
}

// The code of the first `length` bytes of `match`'s string.
std::uint32_t LookaheadLzwEncoder::prefixOf(Match match, std::uint32_t length) const {
    std::uint32_t node = match.node;
    for (std::uint32_t have = match.length; have > length; --have) node = parent_[node];
    return node;
}

// Gives the new string `prefix` `byte` the next code, and keeps its facts.
void LookaheadLzwEncoder::addString(std::uint32_t prefix, std::uint8_t byte) {
    const std::uint32_t made = table_.nextCode();
    table_.addNew(prefix, byte);
    parent_[made] = static_cast<std::uint16_t>(prefix);
    const std::uint32_t length = length_[prefix] + 1u;
    length_[made] = static_cast<std::uint16_t>(length);
    longestString_ = std::max(longestString_, length);
    // The longest string that begins with the new string's first two bytes.
    const std::uint32_t pair = prefix < lzw::kFirstFreeCode ? made : pairOf_[prefix];
    pairOf_[made] = static_cast<std::uint16_t>(pair);
    longestAfterPair_[pair] = static_cast<std::uint16_t>(std::max<std::uint32_t>(prefix < lzw::kFirstFreeCode ? 0 : longestAfterPair_[pair], length));
}

}  // namespace archive::dwc
