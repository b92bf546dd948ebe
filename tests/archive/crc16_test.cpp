#include "archive/common/crc16.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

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

TEST(Crc16, WholeSpansAgreeWithByteAtATimeInAnyPieces) {
    std::mt19937 random(3);
    std::vector<std::uint8_t> data(1000);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    archive::Crc16 reference;
    for (std::uint8_t byte : data) reference.update(byte);
    for (std::size_t split : {0, 1, 7, 15, 16, 17, 500, 999, 1000}) {
        archive::Crc16 crc;
        crc.update(std::span(data).first(split));
        crc.update(std::span(data).subspan(split));
        EXPECT_EQ(crc.value(), reference.value()) << split;
    }
}

// Long spans take another path (16-byte blocks folded four at a time, then
// one at a time, then the tables for the rest): every length around its
// thresholds and every alignment of the start, continuing from a CRC that is
// not 0, gives what the byte-at-a-time table gives.
TEST(Crc16, LongSpansAgreeWithByteAtATimeAtEveryLengthAndAlignment) {
    std::mt19937 random(5);
    std::vector<std::uint8_t> data(16 + 1200);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    for (std::size_t start = 0; start < 16; ++start) {
        for (std::size_t length = 0; length <= 1200; ++length) {
            auto span = std::span(data).subspan(start, length);
            archive::Crc16 reference;
            reference.update(static_cast<std::uint8_t>(0xA5));
            archive::Crc16 crc = reference;
            for (std::uint8_t byte : span) reference.update(byte);
            crc.update(span);
            ASSERT_EQ(crc.value(), reference.value()) << "start " << start << ", length " << length;
        }
    }
}

}  // namespace
