/*
 * Checks the rules that turn a host file name into a DOS 8.3 name: which names are kept, which get
 * a hashed alias, how a name is folded or refused, and which names belong to devices. Expected
 * results stand in tables of literals, so a change to the hash or the character set shows up as a
 * changed name. Several tests also hold the functions against one another: an alias must pass the
 * validity check, survive folding unchanged, and share its stem with the other names built on the
 * same host stem.
 */
#include "dos/dos_name.h"

#include <gtest/gtest.h>

#include "dos/ascii_case.h"

namespace dos {
namespace {

struct AliasCase {
    const char* hostName;
    const char* dosName;
};

// Holds no state of its own; the test below runs once for each AliasCase in AliasVectors.
class ShortNameTest : public ::testing::TestWithParam<AliasCase> {};

// A hashed stem is four cleaned, upper-case characters, a tilde and three hash characters: "My
// Stuff" gives MY_S, then ~PLG. A shorter stem is padded with tildes to four, so "a+b" becomes
// A_B~ and then ~WM4. A leading dot is dropped, which is why ".bashrc" starts with BASH.
TEST_P(ShortNameTest, MatchesTheHashScheme) { EXPECT_EQ(shortNameOf(GetParam().hostName), GetParam().dosName); }

// The hash covers the stem alone (the whole name when there is no
// extension), so these differ from Wine's aliases of the same names
// ("longfilename.txt" is LONG~LMQ.TXT there) where a name has an extension.
INSTANTIATE_TEST_SUITE_P(AliasVectors, ShortNameTest,
                         ::testing::Values(AliasCase{"wine long name 1.txt", "WINE~WHY.TXT"},
                                           AliasCase{"longfilename.txt", "LONG~0IK.TXT"},
                                           AliasCase{"archive.tar.gz", "ARCH~GG3.GZ"},
                                           AliasCase{"My Documents", "MY_D~D41"},
                                           AliasCase{"a+b.dwc", "A_B~~WM4.DWC"},
                                           AliasCase{".bashrc", "BASH~0WR"},
                                           AliasCase{"readme.txt", "README.TXT"},
                                           // the hash ignores case, as the alias does
                                           AliasCase{"LONGFILENAME.TXT", "LONG~0IK.TXT"},
                                           // one stem, one alias stem, whatever the extension
                                           AliasCase{"My Stuff.arc", "MY_S~PLG.ARC"},
                                           AliasCase{"My Stuff.dwc", "MY_S~PLG.DWC"},
                                           AliasCase{"My Stuff", "MY_S~PLG"},
                                           AliasCase{"a_very_long_archive_name.arc", "A_VE~BBL.ARC"},
                                           AliasCase{"a_very_long_archive_name.dwc", "A_VE~BBL.DWC"}));

TEST(ShortName, EveryAliasIsAValidDosName) {
    // Device names, misplaced or extra dots, forbidden characters, UTF-8 sequences and parts that
    // are too long: each is a separate reason for a name to need an alias.
    const char* awkward[] = {"nul",       "con.txt",  "CLOCK$.x", "x..",       "...x",        "a.b.c.d",
                             "  ",        "a b",      "caf\xC3\xA9.txt",      "\xF0\x9F\x98\x80.arc",
                             "tab\there", "semi;colon", "x.toolong", "FOO.",     "ab.cdef",
                             "123456789", "[x].y",    "a=b,c",    "q?*.txt",   "back\\slash", "dot.",
                             "e\x7F"};
    for (const char* name : awkward) {
        const std::string alias = shortNameOf(name);
        SCOPED_TRACE(std::string(name) + " -> " + alias);
        EXPECT_TRUE(isValidFileName(alias));
        // foldName returns an optional, so this fails both when the alias is refused and when
        // folding would alter it.
        EXPECT_EQ(foldName(alias), alias);
        // Guards the list itself: a name that kept its own form would not exercise the alias path.
        EXPECT_FALSE(keepsOwnName(name));
    }
}

TEST(ShortName, KeepsOwnNameOnlyForPlain83Names) {
    struct Case {
        const char* name;
        bool keeps;
    } cases[] = {
        {"README.TXT", true},   {"readme.txt", true},  {"12345678.123", true}, {"A", true},
        {"x~1.txt", true},      {"$%'-_@~`.!(", true}, {"$%'-_@~`.!()", true}, {"{}^#&.ARC", true},
        {"123456789", false},   {"a.abcd", false},     {"FOO.", false},       {".x", false},
        {"a.b.c", false},       {"a b", false},        {"caf\xC3\xA9", false}, {"NUL", false},
        {"con.txt", false},     {"a+b", false},        {"", false},           {"A\x01", false},
        // Code-page bytes a DOS program wrote (no UTF-8) keep their name, so
        // an unpacked CP437 member name is packed under that same name.
        {"CAF\x82.TXT", true}, {"\xE9T\xE9", true},   {"\x82\xC3\xA9", false}, {"bad\xFFutf", true},
    };
    for (const Case& c : cases) EXPECT_EQ(keepsOwnName(c.name), c.keeps) << c.name;
    // A kept name is still put in upper case, and a tilde in it does not cause a second hashing.
    EXPECT_EQ(shortNameOf("x~1.txt"), "X~1.TXT");
}

// The last dot divides the name, but a dot that only leads or ends it starts no extension, so
// ".bashrc" and "foo." stay whole. The stem keeps its case and its inner dots.
TEST(ShortName, SplitsAHostNameWhereItsAliasSeesTheExtension) {
    struct Case {
        const char* name;
        const char* stem;
        const char* extension;
    } cases[] = {
        {"My Stuff.arc", "My Stuff", "arc"}, {"archive.tar.gz", "archive.tar", "gz"}, {"README", "README", ""},
        {".bashrc", ".bashrc", ""},          {"..x.y", "..x", "y"},                  {"foo.", "foo.", ""},
        {"a.b", "a", "b"},                   {".a.b", ".a", "b"},                    {"caf\xC3\xA9.\xC3\xA9t\xC3\xA9", "caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostNameParts parts = splitHostName(c.name);
        EXPECT_EQ(parts.stem, c.stem);
        EXPECT_EQ(parts.extension, c.extension);
    }
}

// One stem, one DOS stem: the stem of the DOS name of the stem with any extension.
TEST(ShortName, TheDosStemOfAStemIsThatOfEveryNameMadeOfIt) {
    // The argument is already a stem, so the dot in "archive.tar" belongs to it and must not be
    // split off. "con" is here because a device name is refused with any extension and so needs
    // the hashed form both times.
    for (const char* stem : {"My Stuff", "games", "OLD", "a_very_long_archive_name", "archive.tar", "con", "foo.", "caf\xC3\xA9",
                             "CAF\x82", "x~1"}) {
        SCOPED_TRACE(stem);
        const std::string dosStem = dosStemOf(stem);
        for (const char* extension : {"dwc", "ARC", "T", "$$$"}) {
            const std::string name = shortNameOf(std::string(stem) + "." + extension);
            EXPECT_EQ(name.substr(0, name.find('.')), dosStem) << extension;
        }
    }
    // Fixed values, one hashed and one kept: the loop above would also pass if both functions were
    // wrong in the same way.
    EXPECT_EQ(dosStemOf("My Stuff"), "MY_S~PLG");
    EXPECT_EQ(dosStemOf("games"), "GAMES");
}

// An all-lower model gives lower case, and a single leading capital gives a capitalised word.
// Other mixtures, such as "aRc" or "My Stuff", and models without letters give "DWC". Digits don't
// count, so "a1" is still lower case.
TEST(AsciiCase, WritesATextInTheCaseOfAnother) {
    struct Case {
        const char* model;
        const char* written;
    } cases[] = {{"arc", "dwc"}, {"ARC", "DWC"}, {"Arc", "Dwc"}, {"aRc", "DWC"}, {"ARc", "DWC"}, {"a1", "dwc"},
                 {"123", "DWC"}, {"", "DWC"}, {"My Stuff", "DWC"}, {"makefile", "dwc"}, {"Games", "Dwc"}};
    for (const Case& c : cases) EXPECT_EQ(inCaseOf("DWC", c.model), c.written) << c.model;
    EXPECT_EQ(inCaseOf("1AB", "Arc"), "1Ab");  // the first letter takes the capital
}

// Folding cuts long parts instead of hashing them: "LongFileName.Text" loses all after eight and
// three characters. Bytes above 7Fh pass unchanged, and a bare trailing dot disappears. A refused
// name gives nullopt, not an empty string.
TEST(FoldName, FoldsAsDos) {
    struct Case {
        const char* name;
        bool wildcards;
        std::optional<std::string> folded;
    } cases[] = {
        {"foo.txt", false, "FOO.TXT"},
        {"LongFileName.Text", false, "LONGFILE.TEX"},
        {"foo.", false, "FOO"},
        {"x\xE9", false, "X\xE9"},
        {"*.dwc", true, "*.DWC"},
        {"file?.t*", true, "FILE?.T*"},
        {"*.dwc", false, std::nullopt},
        {"a.b.c", false, std::nullopt},
        {"", false, std::nullopt},
        {".x", false, std::nullopt},
        {".", false, std::nullopt},
        {"a+b", false, std::nullopt},
        {"a b", false, std::nullopt},
        {"a:b", false, std::nullopt},
        {"a\\b", false, std::nullopt},
        {"a\x1F", false, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(foldName(c.name, c.wildcards), c.folded) << c.name;
}

TEST(DeviceName, AnyExtensionAnyCaseOptionalColon) {
    for (const char* name : {"CON", "con", "AUX", "PRN", "nul", "NUL.TXT", "nul.arc", "COM1", "com4", "LPT1", "LPT3",
                             "CLOCK$", "PRN:", "con.x:"}) {
        EXPECT_TRUE(isDeviceName(name)) << name;
    }
    // Near misses: numbers just past COM4 and LPT3, and names that merely contain a device name,
    // so a prefix or suffix match would fail here.
    for (const char* name : {"COM5", "LPT4", "NULL", "CONFIG.SYS", "XNUL", "", ":", "CLOCK"}) {
        EXPECT_FALSE(isDeviceName(name)) << name;
    }
}

// Stricter than foldName: "LONGFILENAME" and "FOO." are refused here although folding could
// shorten them. Lower case is accepted.
TEST(ValidFileName, NeedsNoFolding) {
    for (const char* name : {"FOO.ARC", "foo.arc", "A", "12345678.123", "~$X.{}"}) EXPECT_TRUE(isValidFileName(name)) << name;
    for (const char* name : {"LONGFILENAME", "FOO.ARCS", "FOO.", "NUL", "nul.txt", "A*B", "A?", "", ".ARC", "A B"}) {
        EXPECT_FALSE(isValidFileName(name)) << name;
    }
}

TEST(ValidNameChar, TheDosCharacterSet) {
    // The unsigned type keeps bytes from 80h up positive, and the cast prints a failing one as a
    // number.
    for (unsigned char c : std::string("AZaz09$%'-_@~`!(){}^#&\x80\xFF")) EXPECT_TRUE(isValidNameChar(c)) << int(c);
    for (unsigned char c : std::string(" \"*+,./:;<=>?[\\]|\x01\x1F\x7F")) EXPECT_FALSE(isValidNameChar(c)) << int(c);
    // Tested apart, because a string built from a literal ends at its first zero byte.
    EXPECT_FALSE(isValidNameChar(0));
}

}  // namespace
}  // namespace dos
