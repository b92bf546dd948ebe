/*
 * Checks one CRC-16 implementation against another on the same data, fed in two updates so that
 * state must carry between them.
 */
#include <gtest/gtest.h>

#include "archive/arc/fast_crc16.h"
#include "archive/arc/support/sample_data.h"
#include "archive/common/crc16.h"

namespace {

TEST(FastCrc16, AgreesWithTheByteAtATimeCrcInAnyPieces) {
    arc_test::Bytes data = arc_test::makeSample(arc_test::SampleKind::random, 1000, 3);
    // Splits 0 and 1000 leave one update empty; 15, 16 and 17 lie around a 16-byte boundary.
    for (std::size_t split : {0, 1, 7, 15, 16, 17, 500, 999, 1000}) {
        archive::arc::FastCrc16 fast;
        fast.update(std::span(data).first(split));
        fast.update(std::span(data).subspan(split));
        EXPECT_EQ(fast.value(), archive::Crc16::of(data)) << split;
    }
    archive::arc::FastCrc16 check;
    check.update(std::span(reinterpret_cast<const std::uint8_t*>("123456789"), 9));
    EXPECT_EQ(check.value(), 0xBB3D);
}

}  // namespace
