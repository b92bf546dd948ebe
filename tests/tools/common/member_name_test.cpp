// Which stored member names the patterns of a command line select.

#include <gtest/gtest.h>

#include "tools/common/member_name.h"

namespace {

// Builds a MemberSelection from each pattern list and asks it about names that must be selected
// and names that must be left, ignoring case.
struct SelectionCase {
    std::vector<std::string> patterns;
    std::vector<std::string> selected;
    std::vector<std::string> left;
};

// An empty list selects everything, even an empty name. A lone * takes only names without an
// extension, and ? may match nothing at the end of the base name: FILE?.TXT takes FILE.TXT and
// FILE1.TXT, not FILE12.TXT.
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
