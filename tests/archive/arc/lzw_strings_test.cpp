// The LZW string table's contract: every string comes out whole whatever
// its length (the pieces are 16 bytes), strings that share a prefix keep
// their own bytes, and writing one touches at most kOverrun bytes past its
// end.

#include <gtest/gtest.h>

#include <string>

#include "archive/arc/lzw_strings.h"

namespace {

using archive::arc::LzwStrings;

constexpr std::uint8_t kCanary = 0xEE;

// Writes string(code) into a buffer of canaries and checks the string, the
// canaries past the allowed overrun, and the length and first byte.
void expectString(const LzwStrings& strings, std::uint32_t code, const std::string& expected) {
    SCOPED_TRACE("string of length " + std::to_string(expected.size()));
    std::vector<std::uint8_t> out(expected.size() + LzwStrings::kOverrun + 32, kCanary);
    ASSERT_EQ(strings.write(code, out.data()), expected.size());
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    for (std::size_t i = expected.size() + LzwStrings::kOverrun; i < out.size(); ++i) ASSERT_EQ(out[i], kCanary) << "byte " << i << " written";
    EXPECT_EQ(strings.length(code), expected.size());
    EXPECT_EQ(strings.first(code), static_cast<std::uint8_t>(expected[0]));
}

TEST(LzwStrings, StringsOfEveryLengthAcrossPieces) {
    LzwStrings::Storage storage(1024);
    LzwStrings strings = storage.strings();
    for (std::uint32_t c = 0; c < 256; ++c) strings.defineLiteral(c, static_cast<std::uint8_t>(c));
    // One chain, code 256 + n holding the first n + 2 letters of `text`.
    std::string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + (i * 7) % 26);
    std::uint32_t previous = static_cast<std::uint8_t>(text[0]);
    for (std::uint32_t n = 0; n + 2 <= text.size(); ++n) {
        strings.define(256 + n, previous, static_cast<std::uint8_t>(text[n + 1]));
        previous = 256 + n;
    }
    expectString(strings, static_cast<std::uint8_t>(text[0]), text.substr(0, 1));
    for (std::uint32_t n = 0; n + 2 <= text.size(); ++n) expectString(strings, 256 + n, text.substr(0, n + 2));
}

TEST(LzwStrings, BranchesKeepTheirOwnBytes) {
    LzwStrings::Storage storage(4096);
    LzwStrings strings = storage.strings();
    for (std::uint32_t c = 0; c < 256; ++c) strings.defineLiteral(c, static_cast<std::uint8_t>(c));
    // Trunks of lengths around the piece size, each with two branches of
    // two strings; every string is checked after all are defined.
    std::uint32_t next = 256;
    std::vector<std::pair<std::uint32_t, std::string>> defined;
    for (std::size_t trunkLength : {1, 2, 15, 16, 17, 31, 32, 33, 48}) {
        std::string trunk(1, 'T');
        std::uint32_t code = 'T';
        while (trunk.size() < trunkLength) {
            trunk += static_cast<char>('0' + trunk.size() % 10);
            strings.define(next, code, static_cast<std::uint8_t>(trunk.back()));
            code = next++;
        }
        for (char branch : {'x', 'y'}) {
            std::uint32_t first = next++;
            strings.define(first, code, static_cast<std::uint8_t>(branch));
            std::uint32_t second = next++;
            strings.define(second, first, static_cast<std::uint8_t>(branch + 1));
            defined.push_back({first, trunk + branch});
            defined.push_back({second, trunk + branch + static_cast<char>(branch + 1)});
        }
        defined.push_back({code, trunk});
    }
    for (const auto& [code, text] : defined) expectString(strings, code, text);
}

}  // namespace
