// RLE90 with SEA ARC's semantics, the forms where decoders disagree, and runs
// split across the chunks a decoder hands on.

#include <gtest/gtest.h>

#include "archive/arc/rle90.h"
#include "archive/arc/support/encoders.h"
#include "archive/arc/support/sample_data.h"

namespace {

using arc_test::Bytes;

// Hands the chunks on one write at a time, so the expander must carry an unfinished run or escape
// from one call to the next. The sink is read only after finish(). The default limit is the
// largest 64-bit value, so output is cut only when a test passes a limit.
Bytes expand(const std::vector<Bytes>& chunks, std::uint64_t limit = ~0ull) {
    archive::MemorySink sink;
    archive::arc::MemberOutput output(sink, limit);
    archive::arc::Rle90Expander rle(output);
    for (const Bytes& chunk : chunks) rle.write(chunk);
    rle.finish();
    return sink.bytes();
}

Bytes repeat(std::uint8_t byte, std::size_t count) { return Bytes(count, byte); }

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct Case {
    const char* what;
    Bytes input;
    Bytes output;
};

TEST(Rle90, FollowsSeaArc) {
    // The count includes the byte already written: in 41 90 00 90 05 the pair 90 00 puts out a
    // 0x90, and 90 05 then adds four more 0x41, not 0x90.
    const Case cases[] = {
        {"a literal 0x90 leaves the repeated byte alone", {0x41, 0x90, 0x00, 0x90, 0x05}, concat({{0x41, 0x90}, repeat(0x41, 4)})},
        {"a count of one adds nothing", {0x41, 0x42, 0x90, 0x01, 0x43}, {0x41, 0x42, 0x43}},
        {"a leading repeat repeats zero", {0x90, 0x05, 0x41, 0x42}, concat({repeat(0, 4), {0x41, 0x42}})},
        {"an escape at the very end is dropped", {0x41, 0x42, 0x90}, {0x41, 0x42}},
        {"a count of two adds one", {0x41, 0x90, 0x02}, {0x41, 0x41}},
        {"the longest run", {0x41, 0x90, 0xFF}, repeat(0x41, 255)},
        {"two literal 0x90", {0x90, 0x00, 0x90, 0x00}, {0x90, 0x90}},
        {"a run after a run repeats the same byte", {0x41, 0x90, 0x03, 0x90, 0x03}, repeat(0x41, 5)},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(expand({c.input}), c.output) << c.what;
}

TEST(Rle90, RunsAndEscapesSplitAtEveryChunkBoundary) {
    Bytes original = arc_test::makeSample(arc_test::SampleKind::escapes, 3000, 7);
    Bytes packed = arc_test::encodeRle90(original);
    // The undivided stream must expand first, so that a failure in the loop points at the split.
    ASSERT_EQ(expand({packed}), original);
    // Split 0 gives an empty first chunk, and split packed.size(), where the cap of 400 lets the
    // loop reach it, an empty second one.
    for (std::size_t split = 0; split <= std::min<std::size_t>(packed.size(), 400); ++split) {
        Bytes first(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(split));
        Bytes second(packed.begin() + static_cast<std::ptrdiff_t>(split), packed.end());
        ASSERT_EQ(expand({first, second}), original) << "split at " << split;
    }
}

TEST(Rle90, OutputBeyondTheOriginalSizeIsDiscarded) {
    archive::MemorySink sink;
    archive::arc::MemberOutput output(sink, 10);
    archive::arc::Rle90Expander rle(output);
    rle.write(Bytes{0x41, 0x90, 0xFF});
    rle.finish();
    EXPECT_TRUE(output.complete());
    EXPECT_EQ(sink.bytes(), repeat(0x41, 10));
    // The run expands to 255 bytes; ten fit the limit and the other 245 are counted.
    EXPECT_EQ(output.discarded(), 245u);
}

}  // namespace
