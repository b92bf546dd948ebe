// Method 11 (distilled), written from the format facts: LZ77 over an 8 KiB
// window (hash chains, greedy), a Huffman code of literals, lengths and the
// end symbol stored as a table of node pairs, and the fixed distance code.

#include <algorithm>
#include <map>
#include <queue>
#include <stdexcept>
#include <string>

#include "archive/arc/distill_offset_code.h"
#include "archive/arc/support/bit_writer.h"
#include "archive/arc/support/encoders.h"

namespace arc_test {

namespace {

// Symbols 0 to 255 are the literal bytes, 256 ends the stream, and 257 upward stand for match
// lengths: length 3 is 257, length 50 is 304. That makes at most 305 different symbols, which
// bounds the size of the tree in buildCode.
constexpr unsigned kEnd = 256;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 50;
constexpr std::size_t kWindow = 8192;

// A symbol ready for coding. Distance stays 0 for literals and the end; position is kept because
// it decides how many extra bits a distance takes.
struct Token {
    unsigned symbol;
    std::size_t distance = 0;
    std::size_t position = 0;  // output bytes before the token
};

// Low distance bits sent uncoded, growing with the output so far: 0 below position 4, 1 from 4, 2
// from 68, 3 from 196, up to 7 from 4036. The count must come from the position before the match,
// in the search and the writing alike.
unsigned extraBits(std::size_t position) {
    unsigned extra = 0;
    while (extra < 7 && position >= (std::size_t{1} << (extra + 6)) - 60) ++extra;
    return extra;
}

std::vector<DistillToken> findTokens(const Bytes& data) {
    std::vector<DistillToken> tokens;
    // Three-byte key to every earlier position where it starts, in ascending order.
    std::map<std::uint32_t, std::vector<std::size_t>> heads;
    auto key = [&](std::size_t at) { return std::uint32_t{data[at]} | (std::uint32_t{data[at + 1]} << 8) | (std::uint32_t{data[at + 2]} << 16); };
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t bestLength = 0;
        std::size_t bestDistance = 0;
        // Keeps (distance - 1) >> extra below 64. Below position 4036 this reach is always more
        // than i, so the search itself is only ever cut short by the window.
        std::size_t reach = std::min<std::size_t>(kWindow, std::size_t{64} << extraBits(i));
        if (i + kMinMatch <= data.size()) {
            auto& starts = heads[key(i)];
            // Newest first, so the first start out of reach ends the search, and the strict
            // comparison below keeps the nearest of equally long matches. A match may run past i
            // into its own output: "aaaaa" becomes one literal and a match of 4 from distance 1.
            for (auto it = starts.rbegin(); it != starts.rend() && i - *it <= reach; ++it) {
                std::size_t length = 0;
                while (i + length < data.size() && length < kMaxMatch && data[*it + length] == data[i + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - *it;
                }
            }
        }
        std::size_t step = 1;
        if (bestLength >= kMinMatch) {
            tokens.push_back(DistillToken::match(bestLength, bestDistance));
            step = bestLength;
        } else {
            tokens.push_back(DistillToken::byte(data[i]));
        }
        // Positions inside a match are indexed too, so later matches can start there. This follows
        // the search, or i would find itself at distance 0.
        for (std::size_t j = i; j < i + step; ++j)
            if (j + kMinMatch <= data.size()) heads[key(j)].push_back(j);
        i += step;
    }
    return tokens;
}

// The symbols of `tokens` with the output position of each, and the end.
std::vector<Token> symbolsOf(const std::vector<DistillToken>& tokens) {
    std::vector<Token> symbols;
    std::size_t position = 0;
    for (const DistillToken& token : tokens) {
        if (token.length == 0) {
            symbols.push_back({token.literal, 0, position++});
            continue;
        }
        if (token.length < kMinMatch || token.length > kMaxMatch || token.distance == 0 || token.distance > kWindow)
            throw std::invalid_argument("no distilled match of " + std::to_string(token.length) + " bytes from " + std::to_string(token.distance));
        symbols.push_back({static_cast<unsigned>(kEnd + 1 + token.length - kMinMatch), token.distance, position});
        position += token.length;
    }
    // The end symbol is there even for empty input, so buildCode never gets an empty list.
    symbols.push_back({kEnd, 0, position});
    return symbols;
}

// The tree as stored: pairs of entries, the root pair last; an entry below n
// points at a pair, n + s is the leaf of symbol s. Also each symbol's code.
struct StoredCode {
    std::vector<std::uint32_t> entries;
    std::map<unsigned, std::pair<std::uint32_t, unsigned>> codes;  // symbol -> bits (first in bit 0), length
};

StoredCode buildCode(const std::vector<Token>& tokens) {
    std::map<unsigned, std::size_t> counts;
    for (const Token& token : tokens) ++counts[token.symbol];
    struct Node {
        std::size_t weight;
        int left = -1, right = -1;
        unsigned symbol = 0;
    };
    std::vector<Node> nodes;
    using Item = std::pair<std::size_t, int>;
    // Smallest weight on top, ties going to the lower node index, so the same tokens give the same
    // tree.
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    for (auto [symbol, count] : counts) {
        nodes.push_back({count, -1, -1, symbol});
        queue.push({count, static_cast<int>(nodes.size() - 1)});
    }
    // Empty data has only the end symbol. A second leaf of the same symbol with weight 0 gives the
    // tree a root pair; both entries lead to the end, and the code kept is the single bit 1.
    if (nodes.size() == 1) {
        nodes.push_back({0, -1, -1, nodes[0].symbol});
        queue.push({0, 1});
    }
    while (queue.size() > 1) {
        auto [wa, a] = queue.top();
        queue.pop();
        auto [wb, b] = queue.top();
        queue.pop();
        nodes.push_back({wa + wb, a, b, 0});
        queue.push({wa + wb, static_cast<int>(nodes.size() - 1)});
    }
    // Each merge joins two nodes, so L leaves make 2L - 1 nodes, of which L - 1 are internal and
    // need a pair each. With 305 symbols n is 608, below the limit of 0x274.
    std::size_t leaves = (nodes.size() + 1) / 2;
    StoredCode code;
    auto n = static_cast<std::uint32_t>(2 * (leaves - 1));
    if (n > 0x274) throw std::logic_error("distill code too large");
    code.entries.resize(n);
    // Internal nodes get pair slots from the top down, the root at n-2.
    std::uint32_t nextPair = n;
    // Nodes still to be stored, each with the bits and length of its path from the root. A node
    // gets its slot before it is pushed, since the loop looks it up on popping.
    std::vector<std::pair<int, std::pair<std::uint32_t, unsigned>>> stack{{queue.top().second, {0, 0}}};
    std::map<int, std::uint32_t> slotOf;
    slotOf[queue.top().second] = nextPair -= 2;
    while (!stack.empty()) {
        auto [index, prefix] = stack.back();
        stack.pop_back();
        const Node& node = nodes[static_cast<std::size_t>(index)];
        std::uint32_t slot = slotOf[index];
        int children[2] = {node.left, node.right};
        for (unsigned bit = 0; bit < 2; ++bit) {
            const Node& child = nodes[static_cast<std::size_t>(children[bit])];
            // The newest branch goes above the earlier ones, so the first branch is in bit 0, as
            // LsbBitWriter sends it: right, left, right gives 5 with length 3.
            std::pair<std::uint32_t, unsigned> childCode{prefix.first | (bit << prefix.second), prefix.second + 1};
            if (child.left < 0) {
                code.entries[slot + bit] = n + child.symbol;
                code.codes[child.symbol] = childCode;
            } else {
                slotOf[children[bit]] = nextPair -= 2;
                code.entries[slot + bit] = nextPair;
                stack.push_back({children[bit], childCode});
            }
        }
    }
    return code;
}

}  // namespace

Bytes encodeDistilled(const Bytes& data) { return encodeDistilledTokens(findTokens(data)); }

Bytes encodeDistilledTokens(const std::vector<DistillToken>& steps) {
    std::vector<Token> tokens = symbolsOf(steps);
    StoredCode code = buildCode(tokens);
    LsbBitWriter out;
    auto n = static_cast<std::uint32_t>(code.entries.size());
    // The end symbol's leaf is n + 256 or more, so entries are at least 9 bits wide. For empty
    // data n is 2, both entries are 258 and the width is 9.
    std::uint32_t largest = *std::max_element(code.entries.begin(), code.entries.end());
    unsigned width = 1;
    while ((1u << width) <= largest) ++width;
    out.write(n, 16);
    out.write(width, 8);
    for (std::uint32_t entry : code.entries) out.write(entry, width);
    for (const Token& token : tokens) {
        auto [bits, length] = code.codes.at(token.symbol);
        out.write(bits, length);
        if (token.symbol <= kEnd) continue;
        unsigned extra = extraBits(token.position);
        // Distances are stored from 0. At position 200 there are 3 extra bits, so distance 100
        // gives value 99: offset code 12, then the low bits 3.
        std::size_t value = token.distance - 1;
        if ((value >> extra) >= archive::arc::distillOffsetCodes().size())
            throw std::invalid_argument("distance " + std::to_string(token.distance) + " is too far at position " + std::to_string(token.position));
        const auto& offset = archive::arc::distillOffsetCodes()[value >> extra];
        out.write(offset.code, offset.length);
        out.write(static_cast<std::uint32_t>(value & ((std::size_t{1} << extra) - 1)), extra);
    }
    // unar reads up to two bytes beyond the end symbol.
    out.alignToByte();
    out.write(0, 16);
    return out.bytes();
}

}  // namespace arc_test
