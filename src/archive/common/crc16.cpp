#include "archive/common/crc16.h"

#include <array>

namespace archive {

namespace {

// kTables[k][b]: what byte b contributes when k more bytes follow it. Table 0
// is the ordinary byte-at-a-time table; the others let update() take sixteen
// bytes a step ("slicing by 16"), which keeps the CRC off the profile of
// stored and packed members.
using Tables = std::array<std::array<std::uint16_t, 256>, 16>;

constexpr Tables makeTables() {
    Tables tables{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned crc = b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        tables[0][b] = static_cast<std::uint16_t>(crc);
    }
    for (unsigned k = 1; k < 16; ++k)
        for (unsigned b = 0; b < 256; ++b)
            tables[k][b] = static_cast<std::uint16_t>((tables[k - 1][b] >> 8) ^ tables[0][tables[k - 1][b] & 0xFF]);
    return tables;
}

constexpr Tables kTables = makeTables();

}  // namespace

const std::uint16_t* Crc16::table() { return kTables[0].data(); }

void Crc16::update(std::span<const std::uint8_t> bytes) {
    unsigned crc = value_;
    const std::uint8_t* p = bytes.data();
    std::size_t size = bytes.size();
    for (; size >= 16; size -= 16, p += 16) {
        crc ^= p[0] | (unsigned{p[1]} << 8);
        crc = kTables[15][crc & 0xFF] ^ kTables[14][crc >> 8] ^ kTables[13][p[2]] ^ kTables[12][p[3]] ^ kTables[11][p[4]] ^
              kTables[10][p[5]] ^ kTables[9][p[6]] ^ kTables[8][p[7]] ^ kTables[7][p[8]] ^ kTables[6][p[9]] ^ kTables[5][p[10]] ^
              kTables[4][p[11]] ^ kTables[3][p[12]] ^ kTables[2][p[13]] ^ kTables[1][p[14]] ^ kTables[0][p[15]];
    }
    for (; size > 0; --size, ++p) crc = (crc >> 8) ^ kTables[0][(crc ^ *p) & 0xFF];
    value_ = static_cast<std::uint16_t>(crc);
}

std::uint16_t Crc16::of(std::span<const std::uint8_t> bytes) {
    Crc16 crc;
    crc.update(bytes);
    return crc.value();
}

}  // namespace archive
