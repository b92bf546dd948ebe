#pragma once
// Test-only encoders for the ARC methods that no tool on this machine writes
// (and RLE90, which several of them need). They follow the format facts
// independently of the decoders in src/, and their output is checked with
// third-party decoders (nomarch, unar) where those know the method.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace arc_test {

using Bytes = std::vector<std::uint8_t>;

// RLE90 as SEA ARC writes it: runs of 3 to 255 as c 90 n, 0x90 as 90 00.
Bytes encodeRle90(const Bytes& data);

// Methods 5 (newHash false), 6 (RLE90 first) and 7 (RLE90 first, newHash true).
Bytes encodeOldCrunch(const Bytes& data, bool newHash);

// Method 8's LZW (leading byte 12, 9 to 12 bits) or 9's (9 to 13 bits),
// without RLE90. With clearAfter > 0 it writes CLEAR after every clearAfter
// codes (counted from the start or the last CLEAR) and pads the group, as
// arc does when its ratio drops; otherwise it never writes CLEAR.
Bytes encodeLzw(const Bytes& data, unsigned maxBits, std::size_t clearAfter = 0);

// Method 10: RLE90 first, then the crushed LZW.
Bytes encodeCrushed(const Bytes& data);

// Method 11: LZ77 with the stored Huffman code (no RLE90 stage).
Bytes encodeDistilled(const Bytes& data);

// One step of a distilled stream: a literal byte, or a match of `length`
// bytes (3 to 50) from `distance` back (1 to 8192). A match may reach before
// the first byte, where the window holds blanks.
struct DistillToken {
    std::uint8_t literal = 0;
    std::size_t length = 0;  // 0 for a literal
    std::size_t distance = 0;
    static DistillToken byte(std::uint8_t value) { return {value, 0, 0}; }
    static DistillToken match(std::size_t length, std::size_t distance) { return {0, length, distance}; }
};

// Method 11 data of exactly these steps, then the end symbol: for streams
// made by hand. Throws std::invalid_argument for a match the format cannot
// express, and when a distance needs more extra bits than its position allows.
Bytes encodeDistilledTokens(const std::vector<DistillToken>& tokens);

// The compressed data of `method` (1 to 11 but 4) for `data`.
Bytes encodeMethod(std::uint8_t method, const Bytes& data);

}  // namespace arc_test
