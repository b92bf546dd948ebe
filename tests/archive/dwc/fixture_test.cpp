// The fixtures of tests/fixtures/dwc, read as their MANIFEST describes them:
// every member with its method, size, bytes, path and comment.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "archive/dwc/dwc_reader.h"
#include "dwc_test_data.h"

namespace {

using namespace archive::dwc;
using dwc_test::Bytes;

// One manifest entry, its fields in the order they stand on the line.
struct ManifestLine {
    std::string archive, member;
    int method = 0;
    std::size_t size = 0;
    std::string contentHex, path, comment;
};

// A file that can't be opened gives an empty list, since the first getline fails; the caller has
// to check for that.
std::vector<ManifestLine> readManifest() {
    std::ifstream in(std::string(KAVREN_FIXTURES_DIR) + "/dwc/MANIFEST");
    std::vector<ManifestLine> lines;
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        ManifestLine line;
        // Fields are split at whitespace, so none may contain a space.
        fields >> line.archive >> line.member >> line.method >> line.size >> line.contentHex >> line.path >> line.comment;
        // An empty field would shift the ones after it, so "-" holds its place for path and
        // comment.
        for (std::string* optional : {&line.path, &line.comment})
            if (*optional == "-") optional->clear();
        lines.push_back(line);
    }
    return lines;
}

// Two lowercase digits per byte, high half first: 0x4F gives "4f". The result is compared as text,
// so the manifest's hex must be lowercase too.
std::string hexOf(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : bytes) hex += {digits[byte >> 4], digits[byte & 15]};
    return hex;
}

TEST(DwcFixtures, EveryMemberReadsAsTheManifestSays) {
    std::vector<ManifestLine> manifest = readManifest();
    // With no entries the loop below would pass without checking anything.
    ASSERT_FALSE(manifest.empty());
    for (const ManifestLine& line : manifest) {
        SCOPED_TRACE(line.archive + " " + line.member);
        Bytes bytes = dwc_test::readFixture(line.archive);
        MemoryRandomAccess source(bytes);
        DwcReader reader(source);
        bool found = false;
        for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
            MemberHeader member = reader.member(i);
            // The search runs on after a match, so members sharing a name are each held to this
            // entry.
            if (member.name != line.member) continue;
            found = true;
            EXPECT_EQ(member.method(), line.method);
            EXPECT_EQ(member.originalSize, line.size);
            EXPECT_EQ(reader.path(member), line.path);
            EXPECT_EQ(reader.comment(member), line.comment);
            archive::MemorySink out;
            EXPECT_TRUE(reader.extract(member, out).ok());
            EXPECT_EQ(hexOf(out.bytes()), line.contentHex);
        }
        // Without this, a name absent from the archive would skip every check above unnoticed.
        EXPECT_TRUE(found);
    }
}

}  // namespace
