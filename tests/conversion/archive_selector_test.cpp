// Recognising archive entries in listing lines and cutting their base names.

#include <gtest/gtest.h>

#include "conversion/archive_selector.h"

namespace {

// Two tables of inputs and expected results fix how a DOS directory line is judged to be an
// archive entry and how its name field is cut; a failing row prints its input.
struct EntryCase {
    const char* line;
    bool archive;
};

TEST(IsArchiveEntry, ExtensionColumnsMustReadARC) {
    // The extension stands at offsets 9 to 11. ARC as a name does not count, nor do lower-case
    // letters, but a directory with that extension does.
    const EntryCase cases[] = {
        {"FOO      ARC     1234   3-17-87  12:00p", true},
        {"FOO      ARC", true},
        {"FOO      AR", false},
        {"FOO      arc     1234   3-17-87  12:00p", false},
        {"FOO      ARJ     1234   3-17-87  12:00p", false},
        {"ARCHIVES     <DIR>      3-17-87  12:00p", false},
        {"OLD      ARC  <DIR>      3-17-87  12:00p", true},
        {"ARC              1024  10-01-90  12:30p", false},
        {"", false},
    };
    for (const EntryCase& c : cases) EXPECT_EQ(conversion::isArchiveEntry(c.line), c.archive) << c.line;
}

struct BaseNameCase {
    const char* nameField;
    const char* baseName;
};

TEST(BaseNameOf, CutBeforeTheFirstBlankAfterPositionOne) {
    // The search for a blank starts at offset 1, so eight blanks give one blank, not an empty
    // name.
    const BaseNameCase cases[] = {
        {"A       ", "A"},
        {"AB      ", "AB"},
        {"ABCDEFGH", "ABCDEFGH"},
        {"FOO     ", "FOO"},
        {"        ", " "},
    };
    for (const BaseNameCase& c : cases) EXPECT_EQ(conversion::baseNameOf(c.nameField), c.baseName) << c.nameField;
}

}  // namespace
