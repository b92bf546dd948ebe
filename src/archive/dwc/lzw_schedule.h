#pragma once
// The shape of a DWC LZW stream, shared by the encoder and the decoder.
//
// Codes 0-255 are literals and new strings are numbered from 256 up to 16383;
// then the table is frozen (no reset, no clear code, no stop code). Codes are
// packed most significant bit first. Code number n (counted from 1) has the
// bit length of the encoder's next free entry, min(255 + n, 16384), clamped to
// 9..14 bits. After every 512th code, starting with the 256th (n mod 512 =
// 256), comes a 3-bit control field that we always write as 0; every width
// change and the moment the table fills fall on such a slot, so the width is
// only ever recomputed there.

#include <algorithm>
#include <bit>
#include <cstdint>

namespace archive::dwc::lzw {

inline constexpr unsigned kFirstFreeCode = 256;
inline constexpr unsigned kTableSize = 16384;
inline constexpr unsigned kMinWidth = 9;
inline constexpr unsigned kMaxWidth = 14;
inline constexpr unsigned kControlFieldBits = 3;
inline constexpr std::uint64_t kControlPeriod = 512;
inline constexpr std::uint64_t kFirstControlAfter = 256;  // codes before the first control field

// Width of code number `n` (1-based).
constexpr unsigned codeWidth(std::uint64_t n) {
    std::uint64_t nextFree = std::min<std::uint64_t>(kFirstFreeCode - 1 + n, kTableSize);
    return std::clamp<unsigned>(static_cast<unsigned>(std::bit_width(nextFree)), kMinWidth, kMaxWidth);
}

// True when a control field comes between code n - 1 and code n.
constexpr bool controlFieldBefore(std::uint64_t n) { return n > 1 && (n - 1) % kControlPeriod == kFirstControlAfter; }

// The bytes of a stream of `codes` codes: its size depends on nothing else.
// Each stretch of codes between two control fields has one width.
constexpr std::uint64_t streamBytes(std::uint64_t codes) {
    std::uint64_t bits = 0;
    for (std::uint64_t n = 1; n <= codes;) {
        const std::uint64_t last = std::min(n <= kFirstControlAfter ? kFirstControlAfter : n + kControlPeriod - 1, codes);
        bits += (last - n + 1) * codeWidth(n);
        n = last + 1;
        if (n <= codes) bits += kControlFieldBits;
    }
    return (bits + 7) / 8;
}

}  // namespace archive::dwc::lzw
