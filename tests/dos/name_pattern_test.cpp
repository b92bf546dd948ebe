#include <gtest/gtest.h>

#include "dos/dos_name.h"

namespace dos {
namespace {

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class NamePatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(NamePatternTest, MatchesLikeTheElevenByteTemplate) {
    const PatternCase& c = GetParam();
    EXPECT_EQ(NamePattern(c.pattern).matches(c.name), c.matches) << c.pattern << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, NamePatternTest,
    ::testing::Values(
        // *.* matches everything, also names without extension and . and ..
        PatternCase{"*.*", "FOO.TXT", true}, PatternCase{"*.*", "FOO", true}, PatternCase{"*.*", ".", true},
        PatternCase{"*.*", "..", true},
        // a missing extension is three blanks
        PatternCase{"*", "FOO", true}, PatternCase{"*", "FOO.TXT", false}, PatternCase{"*.", "FOO", true},
        PatternCase{"*.", "FOO.TXT", false}, PatternCase{"FOO", "FOO.TXT", false}, PatternCase{"*", ".", true},
        // exact extension
        PatternCase{"*.DWC", "A.DWC", true}, PatternCase{"*.DWC", "A.DW", false}, PatternCase{"*.DWC", "A", false},
        PatternCase{"*.dwc", "A.DWC", true}, PatternCase{"*.DWC", ".", false},
        // ? matches a pad blank too
        PatternCase{"FILE?.TXT", "FILE.TXT", true}, PatternCase{"FILE?.TXT", "FILE1.TXT", true},
        PatternCase{"FILE?.TXT", "FILE12.TXT", false}, PatternCase{"???", "AB", true},
        PatternCase{"???", "ABCD", false}, PatternCase{"A.???", "A", true},
        // * fills its own field only; what follows it in the field is ignored
        PatternCase{"*.D*", "A.DWC", true}, PatternCase{"*.D*", "A.D", true}, PatternCase{"*.D*", "A.X", false},
        PatternCase{"*.D*", "A", false}, PatternCase{"A*B", "AXYZ", true}, PatternCase{"A*B", "AB.TXT", false},
        PatternCase{"A*B", "BA", false},
        // long pattern parts are cut as names are
        PatternCase{"LONGFILENAME.TEXT", "LONGFILE.TEX", true}, PatternCase{"foo.txt", "FOO.TXT", true},
        PatternCase{"FOO.TXT", "FOO.TX", false}, PatternCase{"A.B.C", "A.B", true}));

}  // namespace
}  // namespace dos
