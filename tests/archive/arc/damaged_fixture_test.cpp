// The damaged, hostile and unusual fixtures: each member's outcome and what
// ends the walk.

#include <gtest/gtest.h>

#include "archive/arc/support/decode_all.h"
#include "archive/arc/support/manifest.h"
#include "archive/arc/support/sha256.h"

namespace {

using archive::arc::ArchiveError;
using archive::arc::EntryKind;
using archive::MemberStatus;

struct ExpectedMember {
    std::string name;
    MemberStatus status;
    EntryKind kind = EntryKind::file;
    std::string directory = "";
};

// One fixture with all it should give: the members in archive order, and the error that ends the
// walk, or nullopt when the walk reaches its end normally.
struct Case {
    std::string fixture;
    std::vector<ExpectedMember> members;
    std::optional<ArchiveError::Reason> error;
    std::string note;  // part of the one note expected, empty for none
};

// Data that ends too early or fails its check is the member's own status and leaves `error` at
// nullopt, as in truncated.arc and flipped.arc; `error` is for faults of the archive's structure.
// An unknown method does not stop the walk either: LAST.TXT after STRANGE.DAT must still decode.
// In arc6-items.arc the directory is an entry of its own, the file inside it carries "SUB" as its
// directory, and LAST.TXT behind it is back at the top level.
const Case kCases[] = {
    {"truncated.arc", {{"ESCAPES.BIN", MemberStatus::ok}, {"PHASES.TXT", MemberStatus::truncated}}, std::nullopt, ""},
    {"flipped.arc", {{"EMPTY.TXT", MemberStatus::ok}, {"ONE.TXT", MemberStatus::ok}, {"RANDOM.BIN", MemberStatus::crcMismatch}}, std::nullopt, ""},
    // Encrypted with a password by arc: crunched, stored and squeezed data that reads as damage.
    {"secret.arc", {{"ESCAPES.BIN", MemberStatus::badData}, {"ONE.TXT", MemberStatus::crcMismatch}, {"TEXT.TXT", MemberStatus::badData}}, std::nullopt, ""},
    {"unknown-method.arc",
     {{"FIRST.TXT", MemberStatus::ok}, {"STRANGE.DAT", MemberStatus::unsupported, EntryKind::unknown}, {"LAST.TXT", MemberStatus::ok}},
     std::nullopt,
     ""},
    {"absurd-size.arc", {{"BEFORE.TXT", MemberStatus::ok}, {"ABSURD.BIN", MemberStatus::truncated}}, std::nullopt, ""},
    {"not-arc.arc", {}, ArchiveError::Reason::notArc, ""},
    {"sfx-prefix.arc", {{"EMPTY.TXT", MemberStatus::ok}, {"ONE.TXT", MemberStatus::ok}, {"RANDOM.BIN", MemberStatus::ok}}, std::nullopt, "3 bytes before"},
    {"no-end-marker.arc", {{"EMPTY.TXT", MemberStatus::ok}, {"ONE.TXT", MemberStatus::ok}, {"RANDOM.BIN", MemberStatus::ok}}, std::nullopt, "no end marker"},
    {"ctrlz-padded.arc", {{"EMPTY.TXT", MemberStatus::ok}, {"ONE.TXT", MemberStatus::ok}, {"RANDOM.BIN", MemberStatus::ok}}, std::nullopt,
     "no end marker; 112 bytes of Ctrl-Z padding"},
    {"junk-after-end.arc", {{"EMPTY.TXT", MemberStatus::ok}, {"ONE.TXT", MemberStatus::ok}, {"RANDOM.BIN", MemberStatus::ok}}, std::nullopt, ""},
    {"arc6-items.arc",
     {{"", MemberStatus::unsupported, EntryKind::information},
      {"FIRST.TXT", MemberStatus::ok},
      {"SUB", MemberStatus::unsupported, EntryKind::directory},
      {"INNER.TXT", MemberStatus::ok, EntryKind::file, "SUB"},
      {"LAST.TXT", MemberStatus::ok}},
     std::nullopt,
     ""},
    {"duplicates.arc", {{"SAME.TXT", MemberStatus::ok}, {"OTHER.TXT", MemberStatus::ok}, {"SAME.TXT", MemberStatus::ok}}, std::nullopt, ""},
};

class DamagedFixture : public testing::TestWithParam<Case> {};

TEST_P(DamagedFixture, GivesTheExpectedOutcomeForEachMember) {
    const Case& c = GetParam();
    auto decoded = arc_test::decodeAll(arc_test::readFileBytes(std::string(KAVREN_FIXTURES_DIR) + "/arc/" + c.fixture));
    EXPECT_EQ(decoded.error, c.error) << decoded.errorMessage;
    // Has to be an ASSERT: the loop indexes both vectors with the same `i` and would run past the
    // shorter one.
    ASSERT_EQ(decoded.members.size(), c.members.size());
    for (std::size_t i = 0; i < c.members.size(); ++i) {
        SCOPED_TRACE(c.members[i].name);
        EXPECT_EQ(decoded.members[i].entry.header.name, c.members[i].name);
        EXPECT_EQ(decoded.members[i].entry.kind, c.members[i].kind);
        EXPECT_EQ(decoded.members[i].entry.directory, c.members[i].directory);
        EXPECT_EQ(decoded.members[i].result.status, c.members[i].status) << decoded.members[i].result.message;
    }
    if (c.note.empty()) {
        // The streamed front() is evaluated only when the expectation fails, which is when there
        // is a note to show.
        EXPECT_TRUE(decoded.notes.empty()) << decoded.notes.front();
    } else {
        // Stops the test before notes[0] is read from an empty vector.
        ASSERT_EQ(decoded.notes.size(), 1u);
        EXPECT_NE(decoded.notes[0].find(c.note), std::string::npos) << decoded.notes[0];
    }
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so the extension
// and the hyphens go: "sfx-prefix.arc" becomes "sfxprefix". The names left over must differ from
// each other, which a new fixture has to respect.
INSTANTIATE_TEST_SUITE_P(Arc, DamagedFixture, testing::ValuesIn(kCases), [](const auto& param) {
    std::string name = param.param.fixture.substr(0, param.param.fixture.find('.'));
    std::erase(name, '-');
    return name;
});

// secret.arc is sound data under arc's password encryption: every data
// byte XOR-ed with the key (SECRET), which starts afresh at each member.
// Undone, every member is the sample it was made from.
TEST(EncryptedFixture, WithItsKeyUndoneEveryMemberIsItsSample) {
    const std::string key = "SECRET";
    arc_test::Bytes archive = arc_test::readFileBytes(std::string(KAVREN_FIXTURES_DIR) + "/arc/secret.arc");
    // Decoded once while still encrypted, just to learn where each member lies. The headers are
    // readable as they are, so offsets and sizes can be relied on although the data does not
    // decode.
    const auto encrypted = arc_test::decodeAll(archive);
    ASSERT_EQ(encrypted.members.size(), 3u);
    for (const auto& member : encrypted.members) {
        // The member's data begins 29 bytes after the entry's offset; the bytes between are left
        // untouched.
        const std::size_t data = member.entry.offset + 29;
        // XOR with the same byte undoes itself. As `i` counts from the start of this member, its
        // bytes 0 and 6 both meet the first letter of the six-letter key. at() throws if a size
        // leads outside the archive.
        for (std::size_t i = 0; i < member.entry.header.compressedSize; ++i) archive.at(data + i) ^= static_cast<std::uint8_t>(key[i % key.size()]);
    }
    std::map<std::string, std::string> samples;  // member name -> SHA-256, from the good fixtures
    // A member name found in several fixtures keeps the digest read last, so fixtures that share a
    // name have to share its content as well.
    for (const auto& [name, lines] : arc_test::readManifest())
        for (const auto& line : lines) samples[line.member] = line.sha256;
    const auto decrypted = arc_test::decodeAll(archive);
    ASSERT_EQ(decrypted.members.size(), 3u);
    for (const auto& member : decrypted.members) {
        SCOPED_TRACE(member.entry.header.name);
        EXPECT_TRUE(member.result.ok()) << member.result.message;
        // The digest is compared as well as the status, since ok() alone says only that the data
        // agrees with its own header. at() throws, and so fails the test, for a name the manifest
        // lacks.
        EXPECT_EQ(arc_test::sha256Hex(member.data), samples.at(member.entry.header.name));
    }
}

}  // namespace
