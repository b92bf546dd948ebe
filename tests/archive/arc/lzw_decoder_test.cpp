// The LZW decoders (methods 5 to 9) where their bookkeeping could slip:
// CLEAR at every position of a group of eight codes and at every code width
// (the decoder skips the rest of the group by its bit position), and strings
// hundreds of bytes long that straddle the output chunks.

#include <gtest/gtest.h>

#include "archive/arc/support/archive_builder.h"
#include "archive/arc/support/decode_all.h"
#include "archive/arc/support/encoders.h"
#include "archive/arc/support/sample_data.h"

namespace {

using arc_test::Bytes;

arc_test::DecodedMember decodeMember(std::uint8_t method, const Bytes& data, const Bytes& original) {
    arc_test::RawMember member;
    member.method = method;
    member.name = "M.DAT";
    member.data = data;
    member.originalSize = static_cast<std::uint32_t>(original.size());
    member.crc = arc_test::crcOf(original);
    auto decoded = arc_test::decodeAll(arc_test::ArchiveBuilder().addRaw(member).end().bytes());
    EXPECT_EQ(decoded.members.size(), 1u);
    return decoded.members.empty() ? arc_test::DecodedMember{} : decoded.members[0];
}

TEST(LzwDecoder, ClearAtEveryPlaceInAGroupAndAtEveryWidth) {
    struct Width {
        const char* what;
        std::size_t codes;  // codes since the last CLEAR before the next one is read at this width
    };
    // A CLEAR after n codes is the code n + 1 of its table: 9 bits up to code
    // 256, 10 bits from code 257 on, 11 from 769, 12 from 1793, 13 from 3841
    // (method 9; for method 8 the table is full there), and a full table of
    // 13 bits from 7937.
    const Width widths[] = {{"9 bits", 1}, {"10 bits", 256}, {"11 bits", 768}, {"12 bits", 1792}, {"13 bits or 12 full", 3840}, {"13 bits full", 7936}};
    for (auto [method, maxBits] : {std::pair<std::uint8_t, unsigned>{8, 12}, {9, 13}}) {
        for (const Width& width : widths) {
            for (std::size_t inGroup = 0; inGroup < 8; ++inGroup) {
                std::size_t clearAfter = width.codes + inGroup;
                SCOPED_TRACE("method " + std::to_string(method) + ", " + width.what + ", CLEAR after " + std::to_string(clearAfter) + " codes");
                Bytes original = arc_test::makeSample(arc_test::SampleKind::text, 4 * clearAfter + 3000, clearAfter);
                Bytes lzwInput = method == 8 ? arc_test::encodeRle90(original) : original;
                Bytes data = arc_test::encodeLzw(lzwInput, maxBits, clearAfter);
                ASSERT_NE(data, arc_test::encodeLzw(lzwInput, maxBits)) << "no CLEAR written";
                auto decoded = decodeMember(method, data, original);
                EXPECT_TRUE(decoded.result.ok()) << decoded.result.message;
                EXPECT_TRUE(decoded.data == original);
            }
        }
    }
}

TEST(LzwDecoder, StringsLongerThanTheOutputChunks) {
    // Two bytes in turn, one of them RLE90's escape: no run, and LZW strings
    // that grow by a byte every other code, to some 1000 bytes in a member
    // of 1 MiB.
    Bytes original(1 << 20);
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = i % 2 ? 0x90 : 'A';
    for (int method : {5, 6, 7, 8, 9}) {
        SCOPED_TRACE("method " + std::to_string(method));
        auto decoded = decodeMember(static_cast<std::uint8_t>(method), arc_test::encodeMethod(static_cast<std::uint8_t>(method), original), original);
        EXPECT_TRUE(decoded.result.ok()) << decoded.result.message;
        EXPECT_TRUE(decoded.data == original);
    }
}

}  // namespace
