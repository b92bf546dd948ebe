#include "archive/common/crc16.h"

#include <array>

namespace archive {

namespace {

constexpr std::array<std::uint16_t, 256> makeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr auto kTable = makeTable();

}  // namespace

const std::uint16_t* Crc16::table() { return kTable.data(); }

void Crc16::update(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = value_;
    for (std::uint8_t byte : bytes) crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ byte) & 0xFF]);
    value_ = crc;
}

std::uint16_t Crc16::of(std::span<const std::uint8_t> bytes) {
    Crc16 crc;
    crc.update(bytes);
    return crc.value();
}

}  // namespace archive
