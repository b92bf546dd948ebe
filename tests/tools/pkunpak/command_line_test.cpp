/*
 * Feeds argument lists to the pkunpak command-line parser and checks the action, flags, archive
 * and patterns it returns, or the UsageError it throws. No archive is opened, so the names need
 * not exist.
 */
#include <gtest/gtest.h>

#include "tools/pkunpak/command_line.h"

#include "tools/common/program.h"

namespace {

using tools::pkunpak::Action;

TEST(CommandLine, OptionsStandAnywhere) {
    // The first plain word is the archive and later ones are patterns in the order given; -T
    // counts as -t even between two patterns.
    auto line = tools::pkunpak::parseCommandLine({"FOO", "-o", "*.TXT", "-T", "B.DOC"});
    EXPECT_EQ(line.action, Action::test);
    EXPECT_TRUE(line.overwrite);
    EXPECT_EQ(line.archive, "FOO");
    EXPECT_EQ(line.patterns, (std::vector<std::string>{"*.TXT", "B.DOC"}));
    // Letters may share one dash: v picks the action, o only adds a flag.
    EXPECT_EQ(tools::pkunpak::parseCommandLine({"-vo", "FOO"}).action, Action::list);
    EXPECT_EQ(tools::pkunpak::parseCommandLine({"FOO", "--help"}).action, Action::help);
    EXPECT_EQ(tools::pkunpak::parseCommandLine({"-?"}).action, Action::help);
    EXPECT_EQ(tools::pkunpak::parseCommandLine({"--version"}).action, Action::version);
    // A shortened long option is accepted too.
    EXPECT_EQ(tools::pkunpak::parseCommandLine({"--vers"}).action, Action::version);
    // The conversion's own line, and a member whose name starts with a dash after "--".
    EXPECT_EQ(tools::pkunpak::parseCommandLine({"A:\\ARCS\\FOO"}).archive, "A:\\ARCS\\FOO");
    const auto dashed = tools::pkunpak::parseCommandLine({"-t", "FOO", "--", "-READ.ME"});
    EXPECT_EQ(dashed.patterns, std::vector<std::string>{"-READ.ME"});
}

TEST(CommandLine, RefusesWhatItCannotDo) {
    EXPECT_THROW(tools::pkunpak::parseCommandLine({}), tools::UsageError);
    // Unlike -? and --version, -o alone still needs an archive.
    EXPECT_THROW(tools::pkunpak::parseCommandLine({"-o"}), tools::UsageError);
    EXPECT_THROW(tools::pkunpak::parseCommandLine({"-x", "FOO"}), tools::UsageError);
    // Test and list are both actions, and one run takes only one.
    EXPECT_THROW(tools::pkunpak::parseCommandLine({"-t", "-v", "FOO"}), tools::UsageError);
}

}  // namespace
