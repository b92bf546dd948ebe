/*
 * Computes a reflected CRC-16 by folding sixteen bytes per step through tables built at compile
 * time, then taking the tail bytewise. The running value carries over between calls, so data may
 * arrive in pieces of any size.
 */
#include "archive/arc/fast_crc16.h"

#include <array>

namespace archive::arc {

namespace {

// kTables[k][b]: what byte b contributes when k zero bytes follow it.
using Tables = std::array<std::array<std::uint16_t, 256>, 16>;

constexpr Tables makeTables() {
    Tables tables{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned crc = b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        tables[0][b] = static_cast<std::uint16_t>(crc);
    }
    // Each row advances the previous one by one more zero byte, so rows must be filled in
    // ascending order.
    for (unsigned k = 1; k < 16; ++k)
        for (unsigned b = 0; b < 256; ++b)
            tables[k][b] = static_cast<std::uint16_t>((tables[k - 1][b] >> 8) ^ tables[0][tables[k - 1][b] & 0xFF]);
    return tables;
}

constexpr Tables kTables = makeTables();

}  // namespace

void FastCrc16::update(std::span<const std::uint8_t> bytes) {
    unsigned crc = value_;
    const std::uint8_t* p = bytes.data();
    std::size_t size = bytes.size();
    for (; size >= 16; size -= 16, p += 16) {
        // The 16-bit state overlaps only the first two bytes. Its low and high halves then have 15
        // and 14 bytes after them, which selects tables 15 and 14.
        crc ^= p[0] | (unsigned{p[1]} << 8);
        crc = kTables[15][crc & 0xFF] ^ kTables[14][crc >> 8] ^ kTables[13][p[2]] ^ kTables[12][p[3]] ^ kTables[11][p[4]] ^ kTables[10][p[5]] ^
              kTables[9][p[6]] ^ kTables[8][p[7]] ^ kTables[7][p[8]] ^ kTables[6][p[9]] ^ kTables[5][p[10]] ^ kTables[4][p[11]] ^
              kTables[3][p[12]] ^ kTables[2][p[13]] ^ kTables[1][p[14]] ^ kTables[0][p[15]];
    }
    for (; size > 0; --size, ++p) crc = (crc >> 8) ^ kTables[0][(crc ^ *p) & 0xFF];
    value_ = static_cast<std::uint16_t>(crc);
}

}  // namespace archive::arc
