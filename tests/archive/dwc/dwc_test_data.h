#pragma once
// Inputs for the DWC codec tests, all made on the spot and deterministic.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace dwc_test {

using Bytes = std::vector<std::uint8_t>;

// Prints a test case as its `name` member (bring it in with
// `using dwc_test::operator<<;` beside the case structs).
template <class Case>
    requires requires(const Case& c) { std::string(c.name); }
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

// Names the cases of a parameterised test by their `name` member.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// A file of tests/fixtures/dwc.
inline Bytes readFixture(const std::string& name) {
    std::ifstream in(std::string(KAVREN_FIXTURES_DIR) + "/dwc/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes repeated(const std::string& text, std::size_t times) {
    Bytes bytes;
    for (std::size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Pseudo-random bytes (xorshift), the same for the same seed.
inline Bytes randomBytes(std::size_t size, std::uint32_t seed = 1) {
    Bytes bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

// English-like text with CR LF line ends.
inline Bytes textBytes(std::size_t size) {
    static const char* const words[] = {"the", "archive", "member", "of", "a", "DWC", "file", "holds", "data", "and",
                                        "its", "header", "sits", "at", "end", "LZW", "codes", "grow", "to", "fourteen"};
    std::string text;
    std::uint32_t state = 7;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += words[(state >> 16) % 20];
        text += (state >> 8) % 11 == 0 ? "\r\n" : " ";
    }
    text.resize(size);
    return bytesOf(text);
}

// A stretch of an order-2 de Bruijn sequence over all 256 byte values: no two
// adjacent bytes repeat as a pair, so LZW never extends a string and writes
// one literal code per byte (up to 65536 bytes). That makes streams of an
// exact number of codes.
inline Bytes distinctPairs(std::size_t size) {
    constexpr int k = 256;
    Bytes sequence;
    // Lyndon words of length 1 and 2 in lexicographic order: a, then a b for b > a.
    for (int a = 0; a < k; ++a) {
        sequence.push_back(static_cast<std::uint8_t>(a));
        for (int b = a + 1; b < k; ++b) {
            sequence.push_back(static_cast<std::uint8_t>(a));
            sequence.push_back(static_cast<std::uint8_t>(b));
        }
    }
    sequence.resize(size);
    return sequence;
}

}  // namespace dwc_test
