// Method 4, squeezed: a static Huffman code over the RLE90 stream. The data
// starts with the tree (u16 node count, then left/right pairs of i16, node 0
// the root; a negative child -(s+1) is the leaf of symbol s, 256 = EOF), then
// the codes, LSB first.
//
// Codes are looked up kLookupBits at a time in a table filled from the tree;
// longer codes (and the corrupt cyclic trees a fuzzer makes) continue one bit
// at a time from the node the table stopped at.
//
// The member ends at the EOF symbol or when the bytes run out: arc 5.21q
// writes members whose EOF code is cut off, and nothing is dropped then.

#include <array>
#include <vector>

#include "archive/arc/byte_input.h"
#include "archive/arc/decoder.h"
#include "archive/arc/output_buffer.h"

namespace archive::arc {

namespace {

constexpr unsigned kLookupBits = 12;
constexpr int kEndSymbol = 256;
constexpr int kMaxNodes = 256;

struct Node {
    std::int16_t child[2];
};

// What the next kLookupBits bits lead to: a symbol after `length` bits, or,
// when no leaf is that close, the node reached after all of them.
struct Lookup {
    std::uint16_t value = 0;
    std::uint8_t length = 0;
    bool leaf = false;
};

void readTree(LsbBitReader& bits, std::vector<Node>& nodes) {
    std::uint32_t count = 0;
    if (!bits.read(16, count)) throw FormatError("squeezed data ends before its decode tree");
    if (count > kMaxNodes) throw FormatError("squeezed data has an invalid decode tree (" + std::to_string(count) + " nodes)");
    nodes.resize(count);
    for (Node& node : nodes) {
        for (auto& child : node.child) {
            std::uint32_t raw = 0;
            if (!bits.read(16, raw)) throw FormatError("squeezed data ends inside its decode tree");
            auto value = static_cast<std::int16_t>(raw);
            if (value >= static_cast<int>(count) || value < -(kEndSymbol + 1))
                throw FormatError("squeezed data has an invalid decode tree (child " + std::to_string(value) + ")");
            child = value;
        }
    }
}

// Fills the entries of every bit pattern whose first `depth` bits (`pattern`)
// lead to `node`: a leaf covers all patterns that start with its code, a node
// still reached after kLookupBits bits its one pattern. Recursion stops at
// that depth, so even a cyclic tree costs at most one visit per entry.
void fillLookup(const std::vector<Node>& nodes, int node, unsigned depth, std::uint32_t pattern, std::vector<Lookup>& table) {
    for (std::uint32_t bit = 0; bit < 2; ++bit) {
        int child = nodes[static_cast<std::size_t>(node)].child[bit];
        std::uint32_t childPattern = pattern | bit << depth;
        unsigned childDepth = depth + 1;
        if (child < 0) {
            Lookup leaf{static_cast<std::uint16_t>(-(child + 1)), static_cast<std::uint8_t>(childDepth), true};
            for (std::uint32_t entry = childPattern; entry < table.size(); entry += 1u << childDepth) table[entry] = leaf;
        } else if (childDepth == kLookupBits) {
            table[childPattern] = {static_cast<std::uint16_t>(child), static_cast<std::uint8_t>(kLookupBits), false};
        } else {
            fillLookup(nodes, child, childDepth, childPattern, table);
        }
    }
}

class SqueezeDecoder : public Decoder {
public:
    void decode(ByteSource& compressed, Stage& out) override {
        LsbBitReader bits(compressed, {input_.get(), ByteInput::kBufferSize});
        readTree(bits, nodes_);
        if (nodes_.empty()) return;  // a lone EOF leaf: the first bit ends the data
        fillLookup(nodes_, 0, 0, 0, table_);
        OutputBuffer output(out, storage_);
        for (;;) {
            int symbol = nextSymbol(bits, nodes_, table_);
            if (symbol < 0 || symbol == kEndSymbol) break;
            output.put(static_cast<std::uint8_t>(symbol));
            if (!output.room()) return;
        }
        output.flush();
    }

private:
    // The next symbol, or -1 when the bytes end inside a code.
    static int nextSymbol(LsbBitReader& bits, const std::vector<Node>& nodes, const std::vector<Lookup>& table) {
        unsigned available = bits.fill(32);
        const Lookup& entry = table[bits.peek(kLookupBits)];
        if (entry.length > available) return -1;
        bits.consume(entry.length);
        if (entry.leaf) return entry.value;
        int node = entry.value;
        for (;;) {
            if (bits.fill(1) == 0) return -1;
            int child = nodes[static_cast<std::size_t>(node)].child[bits.peek(1)];
            bits.consume(1);
            if (child < 0) return -(child + 1);
            node = child;
        }
    }

    std::unique_ptr<std::uint8_t[]> input_ = ByteInput::makeBuffer();
    OutputStorage storage_;
    std::vector<Node> nodes_;
    std::vector<Lookup> table_ = std::vector<Lookup>(1u << kLookupBits);
};

}  // namespace

std::unique_ptr<Decoder> makeSqueezeDecoder() { return std::make_unique<SqueezeDecoder>(); }

}  // namespace archive::arc
