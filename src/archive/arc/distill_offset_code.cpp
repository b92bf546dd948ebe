/*
 * Expands a compact list of prefix codes, grouped by length, into a table by symbol, and that into
 * a table indexed by the next eight input bits. Each is built on its first use and shared by
 * reference afterwards.
 */
#include "archive/arc/distill_offset_code.h"

namespace archive::arc {

namespace {

struct CodeGroup {
    std::uint8_t length;
    std::uint8_t count;
    std::array<std::uint8_t, 24> codes;
};

// Symbols are numbered by position across the groups, so reordering codes would change the decoded
// distances.
constexpr std::array<CodeGroup, 6> kGroups{{
    {3, 1, {0x00}},
    {4, 3, {0x02, 0x04, 0x0C}},
    {5, 8, {0x01, 0x06, 0x0A, 0x0E, 0x11, 0x16, 0x1A, 0x1E}},
    {6, 12, {0x05, 0x09, 0x0D, 0x15, 0x19, 0x1D, 0x25, 0x29, 0x2D, 0x35, 0x39, 0x3D}},
    {7, 24, {0x03, 0x07, 0x0B, 0x13, 0x17, 0x1B, 0x23, 0x27, 0x2B, 0x33, 0x37, 0x3B,
             0x43, 0x47, 0x4B, 0x53, 0x57, 0x5B, 0x63, 0x67, 0x6B, 0x73, 0x77, 0x7B}},
    {8, 16, {0x0F, 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x8F, 0x9F, 0xAF, 0xBF, 0xCF, 0xDF, 0xEF, 0xFF}},
}};

std::array<DistillOffsetCode, 64> makeCodes() {
    std::array<DistillOffsetCode, 64> codes{};
    unsigned symbol = 0;
    for (const CodeGroup& group : kGroups)
        for (unsigned i = 0; i < group.count; ++i, ++symbol)
            codes[symbol] = {static_cast<std::uint8_t>(symbol), group.length, group.codes[i]};
    return codes;
}

std::array<DistillOffsetCode, 256> makeLookup() {
    std::array<DistillOffsetCode, 256> lookup{};
    // Bits above a code belong to later input, so every value of them gets a copy: 0x02 of length
    // 4 fills 0x02, 0x12 and so on to 0xF2. The 64 codes fill all 256 slots without overlap.
    for (const DistillOffsetCode& code : distillOffsetCodes())
        for (unsigned high = 0; high < (1u << (8 - code.length)); ++high)
            lookup[(high << code.length) | code.code] = code;
    return lookup;
}

}  // namespace

const std::array<DistillOffsetCode, 64>& distillOffsetCodes() {
    static const auto codes = makeCodes();
    return codes;
}

const std::array<DistillOffsetCode, 256>& distillOffsetLookup() {
    static const auto lookup = makeLookup();
    return lookup;
}

}  // namespace archive::arc
