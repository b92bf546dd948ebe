// Method 11's window starts as 8 KiB of blanks: distilled streams assembled
// step by step whose matches reach back before the member's first byte, at
// the start, across it, at the farthest distance, and in a member that
// follows one that filled the window with other bytes.

#include <gtest/gtest.h>

#include "archive/arc/support/archive_builder.h"
#include "archive/arc/support/decode_all.h"

namespace {

using arc_test::Bytes;
using arc_test::DistillToken;
using Steps = std::vector<DistillToken>;

arc_test::RawMember distilled(const std::string& name, const Steps& steps, const std::string& original) {
    arc_test::RawMember member;
    member.method = 11;
    member.name = name;
    member.data = arc_test::encodeDistilledTokens(steps);
    member.originalSize = static_cast<std::uint32_t>(original.size());
    member.crc = arc_test::crcOf(arc_test::bytesOf(original));
    return member;
}

Steps literals(const std::string& text) {
    Steps steps;
    for (char c : text) steps.push_back(DistillToken::byte(static_cast<std::uint8_t>(c)));
    return steps;
}

Steps operator+(Steps head, const Steps& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// `count` bytes of `c` at the start of a member: one literal, then matches of the byte before.
Steps run(char c, std::size_t count) {
    Steps steps = literals(std::string(1, c));
    for (std::size_t left = count - 1; left > 0;) {
        std::size_t length = std::min<std::size_t>(left, 50);
        if (left - length > 0 && left - length < 3) length -= 3;  // leave no tail shorter than a match
        steps.push_back(DistillToken::match(length, 1));
        left -= length;
    }
    return steps;
}

struct Case {
    const char* what;
    Steps steps;
    std::string original;
};

TEST(DistillWindow, MatchesBeforeTheFirstByteReadBlanks) {
    const std::string xs(8191, 'x');
    const Case cases[] = {
        {"the first step is a match wholly before the start", Steps{DistillToken::match(4, 10)} + literals("A"), "    A"},
        {"a match from before the start runs on into the member's bytes", literals("AB") + Steps{DistillToken::match(5, 4)}, "AB  AB "},
        {"the farthest distance from the last position of the first window", run('x', 8191) + Steps{DistillToken::match(3, 8192)},
         xs + " xx"},
        {"the farthest distance once the window is full reads the member", literals("y") + run('x', 8191) + Steps{DistillToken::match(3, 8192)},
         "y" + xs + "yxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoded = arc_test::decodeAll(arc_test::ArchiveBuilder().addRaw(distilled("M.TXT", c.steps, c.original)).end().bytes());
        ASSERT_FALSE(decoded.error) << decoded.errorMessage;
        ASSERT_EQ(decoded.members.size(), 1u);
        EXPECT_TRUE(decoded.members[0].result.ok()) << decoded.members[0].result.message;
        EXPECT_EQ(decoded.members[0].data, arc_test::bytesOf(c.original));
    }
}

// One decoder serves both members: the second starts with blanks again.
TEST(DistillWindow, EachMemberStartsWithBlanks) {
    const std::string filler(9000, 'x');
    auto archive = arc_test::ArchiveBuilder()
                       .addRaw(distilled("FULL.TXT", run('x', filler.size()), filler))
                       .addRaw(distilled("NEXT.TXT", Steps{DistillToken::match(8, 60)} + literals("next"), "        next"))
                       .end()
                       .bytes();
    auto decoded = arc_test::decodeAll(archive);
    ASSERT_EQ(decoded.members.size(), 2u);
    EXPECT_TRUE(decoded.members[0].result.ok()) << decoded.members[0].result.message;
    EXPECT_TRUE(decoded.members[1].result.ok()) << decoded.members[1].result.message;
    EXPECT_EQ(decoded.members[1].data, arc_test::bytesOf("        next"));
}

}  // namespace
