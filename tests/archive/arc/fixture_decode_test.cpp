// Every member of every good fixture (MANIFEST) decodes to the bytes it was
// made from: arc's own archives for the methods it writes, the test encoders'
// for the others.

#include <gtest/gtest.h>

#include <set>

#include "archive/arc/support/decode_all.h"
#include "archive/arc/support/manifest.h"
#include "archive/arc/support/sha256.h"

namespace {

using arc_test::readManifest;

// Each archive the manifest names becomes one test case. Its file name is the parameter, used both
// as the key into the manifest and as the tail of the fixture's path, so a new manifest entry is
// tested without a change here.
class FixtureDecode : public testing::TestWithParam<std::string> {};

TEST_P(FixtureDecode, EveryMemberMatchesTheManifest) {
    const auto expected = readManifest().at(GetParam());
    auto decoded = arc_test::decodeAll(arc_test::readFileBytes(arc_test::arcFixturesDir() + GetParam()));
    ASSERT_FALSE(decoded.error) << decoded.errorMessage;
    // Must stop the test on a mismatch, since the loop pairs members with manifest lines by index.
    // The lines therefore have to stand in archive order.
    ASSERT_EQ(decoded.members.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& member = decoded.members[i];
        SCOPED_TRACE(expected[i].member);
        EXPECT_EQ(member.entry.header.name, expected[i].member);
        EXPECT_EQ(member.entry.header.method, expected[i].method);
        EXPECT_TRUE(member.result.ok()) << member.result.message;
        EXPECT_EQ(member.data.size(), expected[i].size);
        EXPECT_EQ(arc_test::sha256Hex(member.data), expected[i].sha256);
        EXPECT_EQ(member.result.discarded, 0u);
    }
}

std::vector<std::string> manifestArchives() {
    std::vector<std::string> names;
    for (const auto& [archive, lines] : readManifest()) names.push_back(archive);
    return names;
}

// Test names may hold only letters, digits and underscores: "a-b.arc" becomes "ab". Names must
// also stay unique, so "a-b.arc" and "ab.arc" could not both be listed.
INSTANTIATE_TEST_SUITE_P(Arc, FixtureDecode, testing::ValuesIn(manifestArchives()), [](const auto& param) {
    std::string name = param.param.substr(0, param.param.find('.'));
    std::erase(name, '-');
    return name;
});

TEST(FixtureManifest, CoversEveryMethod) {
    std::set<int> methods;
    for (const auto& [archive, lines] : readManifest())
        for (const auto& line : lines) methods.insert(line.method);
    // Equality fails on a method outside 1 to 11 as well as on a missing one.
    EXPECT_EQ(methods, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

}  // namespace
