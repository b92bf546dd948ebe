// Members larger than every buffer of the decoders (64 KiB), of every method
// the test encoders write and every kind of sample: runs, escapes and LZW
// strings straddle the buffer boundaries.

#include <gtest/gtest.h>

#include "archive/arc/support/archive_builder.h"
#include "archive/arc/support/decode_all.h"
#include "archive/arc/support/sample_data.h"

namespace {

class RoundTrip : public testing::TestWithParam<int> {};

TEST_P(RoundTrip, EverySampleKindComesBackWhole) {
    auto method = static_cast<std::uint8_t>(GetParam());
    for (arc_test::SampleKind kind : arc_test::allSampleKinds()) {
        SCOPED_TRACE(arc_test::sampleKindName(kind));
        arc_test::Bytes original = arc_test::makeSample(kind, 150000, 42);
        arc_test::ArchiveBuilder builder;
        builder.add("BIG.DAT", method, original).add("SMALL.DAT", method, {0x90}).end();
        auto decoded = arc_test::decodeAll(builder.bytes());
        ASSERT_FALSE(decoded.error) << decoded.errorMessage;
        ASSERT_EQ(decoded.members.size(), 2u);
        EXPECT_TRUE(decoded.members[0].result.ok()) << decoded.members[0].result.message;
        EXPECT_TRUE(decoded.members[0].data == original);
        EXPECT_EQ(decoded.members[1].data, arc_test::Bytes{0x90});
    }
}

INSTANTIATE_TEST_SUITE_P(Arc, RoundTrip, testing::Values(1, 2, 3, 5, 6, 7, 8, 9, 10, 11),
                         [](const auto& param) { return "method" + std::to_string(param.param); });

}  // namespace
