// One reader decodes every member of an archive with the same decoders and
// buffers. A member must come out exactly as it does from a reader of its
// own, whatever the members before it left behind: a larger member of the
// same method, members of other methods, a member that failed its CRC, a
// member whose data broke off or could not be decoded.

#include <gtest/gtest.h>

#include "archive/arc/member_header.h"
#include "archive/arc/support/archive_builder.h"
#include "archive/arc/support/decode_all.h"
#include "archive/arc/support/sample_data.h"

namespace {

using archive::MemberStatus;
using arc_test::Bytes;
using arc_test::RawMember;
using arc_test::SampleKind;

RawMember rawMember(const std::string& name, std::uint8_t method, Bytes data, const Bytes& original) {
    RawMember member;
    member.method = method;
    member.name = name;
    member.data = std::move(data);
    member.originalSize = static_cast<std::uint32_t>(original.size());
    member.crc = arc_test::crcOf(original);
    return member;
}

struct Sample {
    Bytes original;
    Bytes compressed;
};

// Squeezing has no test encoder: its members come from the fixture arc wrote.
std::vector<Sample> squeezedFixtureMembers() {
    Bytes archive = arc_test::readFileBytes(std::string(KAVREN_FIXTURES_DIR) + "/arc/squeezed.arc");
    std::vector<Sample> samples;
    for (const arc_test::DecodedMember& member : arc_test::decodeAll(archive).members) {
        std::size_t start = member.entry.offset + 2 + archive::arc::headerFieldsSize(member.entry.header.method);
        auto begin = archive.begin() + static_cast<std::ptrdiff_t>(start);
        samples.push_back({member.data, Bytes(begin, begin + member.entry.header.compressedSize)});
    }
    return samples;
}

// Samples of `method`, the first far larger than the others (for method 4,
// arc's two squeezed members: 12,000 bytes of text, then 4,000 skewed ones).
std::vector<Sample> samplesOf(std::uint8_t method) {
    if (method == 4) {
        std::vector<Sample> samples = squeezedFixtureMembers();
        std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.original.size() > b.original.size(); });
        return samples;
    }
    std::vector<Sample> samples;
    for (auto [kind, size] : {std::pair{SampleKind::phases, 200000}, {SampleKind::escapes, 700}, {SampleKind::text, 3000}}) {
        Bytes original = arc_test::makeSample(kind, static_cast<std::size_t>(size), 5);
        samples.push_back({original, arc_test::encodeMethod(method, original)});
    }
    return samples;
}

// The result of a member decoded by a reader that has seen nothing before it.
arc_test::DecodedMember decodedAlone(const RawMember& member) {
    auto decoded = arc_test::decodeAll(arc_test::ArchiveBuilder().addRaw(member).end().bytes());
    EXPECT_EQ(decoded.members.size(), 1u);
    return decoded.members.empty() ? arc_test::DecodedMember{} : decoded.members[0];
}

TEST(DecoderReuse, EveryMemberDecodesAsItDoesAlone) {
    const std::uint8_t methods[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (std::size_t i = 0; i < std::size(methods); ++i) {
        std::uint8_t method = methods[i];
        std::uint8_t other = methods[(i + 5) % std::size(methods)];
        SCOPED_TRACE("method " + std::to_string(method) + ", between them method " + std::to_string(other));
        std::vector<Sample> samples = samplesOf(method);
        const Sample& large = samples[0];
        const Sample& small = samples[1];
        const Sample& otherSample = samplesOf(other)[1];

        RawMember badCrc = rawMember("BADCRC", method, small.compressed, small.original);
        badCrc.crc ^= 0x0101;
        // Data cut short: the decoder stops half way, with its tables and
        // buffers full of this member's strings.
        Bytes cut(large.compressed.begin(), large.compressed.begin() + static_cast<std::ptrdiff_t>(large.compressed.size() / 2));
        // Data of the large member claimed for the small one: decoding stops
        // at the small one's size, with unread bits still buffered.
        RawMember tooLong = rawMember("TOOLONG", method, large.compressed, small.original);
        std::vector<RawMember> sequence = {
            rawMember("LARGE", method, large.compressed, large.original),
            rawMember("SMALL", method, small.compressed, small.original),
            rawMember("OTHER", other, otherSample.compressed, otherSample.original),
            rawMember("AFTEROTH", method, small.compressed, small.original),
            badCrc,
            rawMember("AFTERCRC", method, small.compressed, small.original),
            rawMember("CUT", method, cut, large.original),
            rawMember("AFTERCUT", method, small.compressed, small.original),
            tooLong,
            rawMember("AFTERLNG", method, small.compressed, small.original),
            rawMember("LARGE2", method, large.compressed, large.original),
        };
        arc_test::ArchiveBuilder builder;
        for (const RawMember& member : sequence) builder.addRaw(member);
        auto decoded = arc_test::decodeAll(builder.end().bytes());
        ASSERT_FALSE(decoded.error) << decoded.errorMessage;
        ASSERT_EQ(decoded.members.size(), sequence.size());

        for (std::size_t m = 0; m < sequence.size(); ++m) {
            SCOPED_TRACE(sequence[m].name);
            const arc_test::DecodedMember& got = decoded.members[m];
            arc_test::DecodedMember alone = decodedAlone(sequence[m]);
            EXPECT_EQ(got.result.status, alone.result.status) << got.result.message;
            EXPECT_EQ(got.result.size, alone.result.size);
            EXPECT_EQ(got.result.crc, alone.result.crc);
            EXPECT_TRUE(got.data == alone.data);
        }
        // And what a reader of its own gives is the right thing.
        for (std::size_t m : {0u, 1u, 3u, 5u, 7u, 9u, 10u}) EXPECT_TRUE(decoded.members[m].result.ok()) << sequence[m].name;
        EXPECT_TRUE(decoded.members[10].data == large.original);
        EXPECT_EQ(decoded.members[9].data, small.original);
        EXPECT_EQ(decoded.members[4].result.status, MemberStatus::crcMismatch);
        EXPECT_FALSE(decoded.members[6].result.ok());
    }
}

}  // namespace
