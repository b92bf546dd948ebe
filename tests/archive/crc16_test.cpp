#include "archive/common/crc16.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Crc16, MatchesTheStandardCheckValue) {
    EXPECT_EQ(archive::Crc16::of(bytesOf("123456789")), 0xBB3D);
    EXPECT_EQ(archive::Crc16::of(bytesOf("")), 0x0000);
}

TEST(Crc16, PiecewiseUpdatesEqualOneUpdate) {
    archive::Crc16 crc;
    crc.update(bytesOf("1234"));
    crc.update(static_cast<std::uint8_t>('5'));
    crc.update(bytesOf("6789"));
    EXPECT_EQ(crc.value(), 0xBB3D);
}

}  // namespace
