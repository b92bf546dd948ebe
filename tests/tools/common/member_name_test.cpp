// Which stored member names the archivers write, under which DOS name, how
// messages show them, and which names the patterns of a command line select.

#include <gtest/gtest.h>

#include "tools/common/member_name.h"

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
        SCOPED_TRACE(tools::printableName(c.stored));
        auto check = tools::checkMemberName(c.stored);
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
    EXPECT_EQ(tools::printableName("A\x1b[2JB\xff"), "A\\x1B[2JB\\xFF");
}

struct SelectionCase {
    std::vector<std::string> patterns;
    std::vector<std::string> selected;
    std::vector<std::string> left;
};

TEST(MemberSelection, PatternsMatchStoredNamesInAnyCase) {
    const SelectionCase cases[] = {
        {{}, {"README.TXT", "readme.txt", "NOEXT", ""}, {}},
        {{"*.TXT"}, {"README.TXT", "readme.txt", "A.TXT"}, {"README.DOC", "NOEXT", "TXT"}},
        {{"*.txt"}, {"README.TXT", "readme.txt"}, {"README.DOC"}},
        {{"*.DOC", "NOEXT"}, {"A.DOC", "NOEXT", "noext"}, {"A.TXT", "NOEXT.X"}},
        {{"*"}, {"NOEXT"}, {"A.TXT"}},
        {{"FILE?.TXT"}, {"FILE.TXT", "FILE1.TXT"}, {"FILE12.TXT"}},
        {{"*.EXE"}, {}, {"A.TXT", "PROG.COM"}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.patterns));
        const tools::MemberSelection selection(c.patterns);
        EXPECT_EQ(selection.selectsAll(), c.patterns.empty());
        for (const std::string& name : c.selected) EXPECT_TRUE(selection.selects(name)) << name;
        for (const std::string& name : c.left) EXPECT_FALSE(selection.selects(name)) << name;
    }
}

}  // namespace
