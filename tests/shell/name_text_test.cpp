// Path text, name templates, batch parameters and DOS text: the small pieces
// the commands build on.

#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/batch_file.h"
#include "shell/case_name.h"
#include "dos/dos_path_text.h"
#include "shell/dos_text_output.h"
#include "shell/name_template.h"

namespace shell {
namespace {

using namespace dos;  // the path text helpers are the layer's

// One path and its two parts; directory followed by last gives back the path unchanged.
struct SplitCase {
    const char* path;
    const char* directory;
    const char* last;
};

void PrintTo(const SplitCase& c, std::ostream* out) { test::printCaseName(c.path, out); }

class SplitLastElementTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLastElementTest, KeepsTheDirectoryAsTyped) {
    PathParts parts = splitLastElement(GetParam().path);
    EXPECT_EQ(parts.directory, GetParam().directory);
    EXPECT_EQ(parts.last, GetParam().last);
}

// The cut falls after the last backslash, slash or drive colon, and that separator stays with the
// directory: A:FOO gives A: and FOO. A path ending in a separator has an empty last element.
INSTANTIATE_TEST_SUITE_P(Paths, SplitLastElementTest,
                         ::testing::Values(SplitCase{"*.DWC", "", "*.DWC"},
                                           SplitCase{"C:\\WORK\\*.DWC", "C:\\WORK\\", "*.DWC"},
                                           SplitCase{"A:FOO", "A:", "FOO"},
                                           SplitCase{"A:", "A:", ""},
                                           SplitCase{"\\FOO", "\\", "FOO"},
                                           SplitCase{"D:/X/Y.TXT", "D:/X/", "Y.TXT"},
                                           SplitCase{"C:\\", "C:\\", ""}));

// No backslash is added after a bare drive or an empty directory, since that would change the
// meaning: A:FOO lies in the current directory of A:, A:\FOO in its root.
TEST(PathTextTest, JoinsWithOneBackslash) {
    EXPECT_EQ(joinPath("C:\\WORK", "FOO"), "C:\\WORK\\FOO");
    EXPECT_EQ(joinPath("C:\\", "FOO"), "C:\\FOO");
    EXPECT_EQ(joinPath("A:", "FOO"), "A:FOO");
    EXPECT_EQ(joinPath("", "FOO"), "FOO");
}

// An ending backslash is dropped except from a root, because C: without it would mean the current
// directory of the drive. An empty path and a bare drive get a dot for the same current directory.
// explicitDrive returns the letter in upper case, or 0 if none is given.
TEST(PathTextTest, DirectoryFormsOfAPath) {
    EXPECT_EQ(asDirectory(""), ".");
    EXPECT_EQ(asDirectory("A:"), "A:.");
    EXPECT_EQ(asDirectory("C:\\WORK\\"), "C:\\WORK");
    EXPECT_EQ(asDirectory("C:\\"), "C:\\");
    EXPECT_EQ(asDirectory("\\"), "\\");
    EXPECT_EQ(explicitDrive("a:\\x"), 'A');
    EXPECT_EQ(explicitDrive("\\x"), 0);
    EXPECT_TRUE(isBareDrive("z:"));
    EXPECT_FALSE(isBareDrive("z:\\"));
}

// A found file name, the pattern it is renamed under and the name that results.
struct TemplateCase {
    const char* found;
    const char* pattern;
    const char* result;
};

void PrintTo(const TemplateCase& c, std::ostream* out) { test::printCaseName(c.pattern, out); }

class NameTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(NameTemplateTest, GivesTheNewName) {
    EXPECT_EQ(applyNameTemplate(GetParam().found, GetParam().pattern), GetParam().result);
}

// Name and extension are filled separately, position by position. With ?X?.* and FOO.TXT, the F is
// kept, X replaces the first O and the second O is kept, giving FXO.TXT. Question marks beyond the
// end add nothing, text after a star is ignored, and a pattern without an extension drops the old
// one: A* gives AOO.
INSTANTIATE_TEST_SUITE_P(Names, NameTemplateTest,
                         ::testing::Values(TemplateCase{"FOO.TXT", "*.BAK", "FOO.BAK"},
                                           TemplateCase{"FOO.TXT", "*.*", "FOO.TXT"},
                                           TemplateCase{"FOO.TXT", "NEW.TXT", "NEW.TXT"},
                                           TemplateCase{"FOO.TXT", "?X?.*", "FXO.TXT"},
                                           TemplateCase{"FOO.TXT", "A*", "AOO"},
                                           TemplateCase{"README", "*.OLD", "README.OLD"},
                                           TemplateCase{"AB.C", "????????.???", "AB.C"},
                                           TemplateCase{"longname.txt", "*x.*", "LONGNAME.TXT"}));

// A star fills the rest of its field with question marks, so the B in A*B.TXT is lost. Fields are
// cut to eight and three characters. A lone * does not match every name, because it leaves the
// extension empty; DEL relies on this difference when it decides whether to ask.
TEST(ExpandWildcardsTest, SpreadsStarsOverTheirField) {
    EXPECT_EQ(expandWildcards("*.dwc"), "????????.DWC");
    EXPECT_EQ(expandWildcards("A*B.TXT"), "A???????.TXT");
    EXPECT_EQ(expandWildcards("FOO"), "FOO");
    EXPECT_EQ(expandWildcards("*.*"), "????????.???");
    EXPECT_EQ(expandWildcards("LONGFILENAME.TEXT"), "LONGFILE.TEX");
    EXPECT_TRUE(matchesEveryName("*.*"));
    EXPECT_TRUE(matchesEveryName("????????.???"));
    EXPECT_FALSE(matchesEveryName("*"));
    EXPECT_FALSE(matchesEveryName("*.DWC"));
}

TEST(BatchLineTest, ExpandsParametersAndVariables) {
    ::setenv("KAVREN_SHELL_TEST", "value", 1);
    ::unsetenv("KAVREN_SHELL_UNSET");
    // Index 0 holds the batch file's own name, which %0 gives; there is no third argument, so %3
    // becomes empty and the blank before it stays.
    std::vector<std::string> parameters{"RUN", "ONE", "TWO"};
    struct Case {
        const char* line;
        const char* expanded;
    } cases[] = {
        {"ECHO %1 %2 %3", "ECHO ONE TWO "},
        {"ECHO %0", "ECHO RUN"},
        {"ECHO 100%%", "ECHO 100%"},
        {"ECHO %kavren_shell_test%!", "ECHO value!"},
        {"ECHO [%KAVREN_SHELL_UNSET%]", "ECHO []"},
        {"ECHO 50% off", "ECHO 50% off"},
        {"ECHO %", "ECHO %"},
    };
    // Variable names are looked up in upper case, an unset one becomes empty, and a doubled
    // percent sign gives one. A percent sign with no partner stays as typed.
    for (const Case& c : cases) EXPECT_EQ(expandBatchLine(c.line, parameters), c.expanded) << c.line;
    ::unsetenv("KAVREN_SHELL_TEST");
}

// Only a line feed without a carriage return before it is changed, so converting text twice does
// no harm. A lone carriage return stays, and an unfinished last line gets no ending.
TEST(DosTextTest, EveryLineEndsInCarriageReturnLineFeed) {
    EXPECT_EQ(toDosText("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(toDosText("a\r\nb"), "a\r\nb");
    EXPECT_EQ(toDosText("\n\n"), "\r\n\r\n");
    EXPECT_EQ(toDosText("a\rb"), "a\rb");
}

}  // namespace
}  // namespace shell
