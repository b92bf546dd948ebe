// Which stored member names the archivers write, under which DOS name, and
// how messages show them.

#include <gtest/gtest.h>

#include "dos/member_name_rule.h"

namespace {

struct Case {
    std::string stored;
    std::string dosName;  // empty: refused
    std::string reason;   // part of the refusal
};

TEST(MemberName, OnlyPlainDosNamesAreWritten) {
    const Case cases[] = {
        {"README.TXT", "README.TXT", ""},
        {"readme.txt", "README.TXT", ""},
        {"NOEXT", "NOEXT", ""},
        {"A$B~C-D.!#", "A$B~C-D.!#", ""},
        {"\x82T\xE9.TXT", "\x82T\xE9.TXT", ""},  // CP437 letters are DOS characters
        {"..\\EVIL.TXT", "", "path"},
        {"../EVIL.TXT", "", "path"},
        {"SUB\\EVIL.TXT", "", "path"},
        {"/EVIL.TXT", "", "path"},
        {"C:EVIL.TXT", "", "drive"},
        {"C:", "", "drive"},
        {"..", "", "parent"},
        {".", "", "parent"},
        {"", "", "empty"},
        {"CON", "", "device"},
        {"nul.txt", "", "device"},
        {"LPT1.DOC", "", "device"},
        {"A\x01.TXT", "", "control"},
        {"A\x7F.TXT", "", "control"},
        {"A*B.TXT", "", "8.3"},
        {"A?.TXT", "", "8.3"},
        {"TWO WORD.TXT", "", "8.3"},
        {"NINECHARS.TXT", "", "8.3"},
        {"FILE.HTML", "", "8.3"},
        {"A.B.C", "", "8.3"},
        {".PROFILE", "", "8.3"},
        {"TRAIL.", "", "8.3"},
        {"A+B.TXT", "", "8.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        auto check = dos::checkMemberName(c.stored);
        if (c.dosName.empty()) {
            EXPECT_FALSE(check.dosName) << *check.dosName;
            EXPECT_NE(check.reason.find(c.reason), std::string::npos) << check.reason;
        } else {
            ASSERT_TRUE(check.dosName) << check.reason;
            EXPECT_EQ(*check.dosName, c.dosName);
        }
    }
}

TEST(MemberName, MessagesShowUnprintableBytesEscaped) {
    EXPECT_EQ(dos::printableName("A\x1b[2JB\xff"), "A\\x1B[2JB\\xFF");
}

}  // namespace
