#include <gtest/gtest.h>

#include "tools/pkunpak/command_line.h"

namespace {

using pkunpak::Action;

TEST(CommandLine, OptionsStandAnywhere) {
    auto line = pkunpak::parseCommandLine({"FOO", "-o", "*.TXT", "-T", "B.DOC"});
    EXPECT_EQ(line.action, Action::test);
    EXPECT_TRUE(line.overwrite);
    EXPECT_EQ(line.archive, "FOO");
    EXPECT_EQ(line.patterns, (std::vector<std::string>{"*.TXT", "B.DOC"}));
    EXPECT_EQ(pkunpak::parseCommandLine({"-vo", "FOO"}).action, Action::list);
    EXPECT_EQ(pkunpak::parseCommandLine({"FOO", "--help"}).action, Action::help);
    EXPECT_EQ(pkunpak::parseCommandLine({"-?"}).action, Action::help);
    EXPECT_EQ(pkunpak::parseCommandLine({"--version"}).action, Action::version);
}

TEST(CommandLine, RefusesWhatItCannotDo) {
    EXPECT_THROW(pkunpak::parseCommandLine({}), pkunpak::UsageError);
    EXPECT_THROW(pkunpak::parseCommandLine({"-o"}), pkunpak::UsageError);
    EXPECT_THROW(pkunpak::parseCommandLine({"-x", "FOO"}), pkunpak::UsageError);
    EXPECT_THROW(pkunpak::parseCommandLine({"-t", "-v", "FOO"}), pkunpak::UsageError);
}

}  // namespace
