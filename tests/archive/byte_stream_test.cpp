/*
 * Checks that a LimitedSource of 3 over five bytes gives three and then ends, without having taken
 * more from the source under it: 4 and 5 are still there.
 */
#include "archive/common/byte_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(LimitedSource, StopsAtItsLimitAndLeavesTheRest) {
    std::vector<std::uint8_t> data{1, 2, 3, 4, 5};
    archive::MemorySource inner(data);
    archive::LimitedSource limited(inner, 3);
    std::array<std::uint8_t, 8> buffer{};
    EXPECT_EQ(archive::readFully(limited, buffer), 3u);
    EXPECT_EQ(limited.read(buffer), 0u);
    EXPECT_EQ(inner.read(buffer), 2u);
    EXPECT_EQ(buffer[0], 4);
}

}  // namespace
