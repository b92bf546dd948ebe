// Which stored member names the archivers write, under which name, and how
// messages show them.

#include <gtest/gtest.h>

#include "dos/member_name_rule.h"

namespace {

using dos::MemberName;

struct Case {
    std::string stored;
    MemberName::Kind kind;
    std::string name;    // the DOS name or the long name as written; empty: refused
    std::string reason;  // part of the refusal
};

TEST(MemberName, DosNamesKnownByTheirDosNameAndWrittenInTheirSpellingOtherSafeNamesUnderTheirBytesTheRestRefused) {
    using enum MemberName::Kind;
    const Case cases[] = {
        // plain 8.3 names: known by their DOS name, written in their own spelling
        {"README.TXT", dosName, "README.TXT", ""},
        {"readme.txt", dosName, "README.TXT", ""},
        {"NOEXT", dosName, "NOEXT", ""},
        {"A$B~C-D.!#", dosName, "A$B~C-D.!#", ""},
        {"\x82T\xE9.TXT", dosName, "\x82T\xE9.TXT", ""},  // CP437 letters are DOS characters
        // safe names that are no 8.3 name, devices among them: under their own bytes
        {"CON", longName, "CON", ""},
        {"nul.txt", longName, "nul.txt", ""},
        {"LPT1.DOC", longName, "LPT1.DOC", ""},
        {"A*B.TXT", longName, "A*B.TXT", ""},
        {"A?.TXT", longName, "A?.TXT", ""},
        {"TWO WORD.TXT", longName, "TWO WORD.TXT", ""},
        {"FILE.HTML", longName, "FILE.HTML", ""},
        {"A.B.C", longName, "A.B.C", ""},
        {".PROFILE", longName, ".PROFILE", ""},
        {"TRAIL.", longName, "TRAIL.", ""},
        {"A+B.TXT", longName, "A+B.TXT", ""},
        // refused, with the reason
        {"..\\EVIL.TXT", refused, "", "path"},
        {"../EVIL.TXT", refused, "", "path"},
        {"SUB\\EVIL.TXT", refused, "", "path"},
        {"/EVIL.TXT", refused, "", "path"},
        {"C:EVIL.TXT", refused, "", "drive"},
        {"C:", refused, "", "drive"},
        {"..", refused, "", "parent"},
        {".", refused, "", "parent"},
        {"", refused, "", "empty"},
        {"A\x01.TXT", refused, "", "control"},
        {"A\x7F.TXT", refused, "", "control"},
        {"NINECHARS.TXT", refused, "", "longer than 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        const MemberName name = dos::memberName(c.stored);
        EXPECT_EQ(name.kind, c.kind);
        EXPECT_EQ(name.name, c.name);
        EXPECT_EQ(name.spelling, c.kind == refused ? "" : c.stored);
        if (c.kind == refused) {
            EXPECT_NE(name.reason.find(c.reason), std::string::npos) << name.reason;
        } else {
            EXPECT_EQ(name.reason, "");
        }
    }
}

TEST(MemberName, MessagesShowUnprintableBytesEscaped) {
    EXPECT_EQ(dos::printableName("A\x1b[2JB\xff"), "A\\x1B[2JB\\xFF");
}

// The archivers' line for a member shows an 8.3 name as DOS sees it.
TEST(MemberName, MemberLinesShowAnEightDotThreeNameAsDosDoes) {
    EXPECT_EQ(dos::memberLineName("coreutil.txt"), "COREUTIL.TXT");
    EXPECT_EQ(dos::memberLineName("README.TXT"), "README.TXT");
    EXPECT_EQ(dos::memberLineName("name.tar.gz"), "name.tar.gz");
    EXPECT_EQ(dos::memberLineName("con"), "con");
    EXPECT_EQ(dos::memberLineName("A\x01.TXT"), "A\\x01.TXT");
}

}  // namespace
