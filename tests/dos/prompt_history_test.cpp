// The lines typed at a prompt, kept in a file of the DOS home: the most
// recent last, each once, the last kMostLines of them, and a file that is
// only ever replaced whole.

#include "dos/prompt_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dos_test_support.h"

namespace dos {
namespace {

using Lines = std::vector<std::string>;

TEST(PromptHistory, KeepsTheMostRecentLastEachOnce) {
    test::TemporaryDirectory temp;
    const PromptHistory history(temp.path() / "target_history");
    EXPECT_EQ(history.lines(), Lines{}) << "no file yet";
    for (const char* line : {"A:", "C:\\DATA\\", "C:\\DATA", "A:"}) ASSERT_TRUE(history.add(line));
    EXPECT_EQ(history.lines(), (Lines{"C:\\DATA\\", "C:\\DATA", "A:"}));
    EXPECT_EQ(test::readFile(history.file()), "C:\\DATA\\\nC:\\DATA\nA:\n");

    // A file someone else wrote: empty lines are no lines, and an empty line is never added.
    test::writeFile(history.file(), "B:\n\nZ:\\X");
    ASSERT_TRUE(history.add(""));
    EXPECT_EQ(history.lines(), (Lines{"B:", "Z:\\X"}));
}

TEST(PromptHistory, KeepsOnlyTheLastLines) {
    test::TemporaryDirectory temp;
    const PromptHistory history(temp.path() / "target_history");
    for (std::size_t i = 0; i < PromptHistory::kMostLines + 7; ++i) ASSERT_TRUE(history.add("D:\\DIR" + std::to_string(i)));
    const Lines lines = history.lines();
    ASSERT_EQ(lines.size(), PromptHistory::kMostLines);
    EXPECT_EQ(lines.front(), "D:\\DIR7");
    EXPECT_EQ(lines.back(), "D:\\DIR" + std::to_string(PromptHistory::kMostLines + 6));
}

// Each change is a new file renamed over the old one: a reader holding the
// old file still has it whole, and no temporary file stays beside it.
TEST(PromptHistory, ReplacesTheFileWholeAndLeavesNothingBeside) {
    test::TemporaryDirectory temp;
    const PromptHistory history(temp.path() / "target_history");
    ASSERT_TRUE(history.add("A:"));
    struct stat before {};
    ASSERT_EQ(stat(history.file().c_str(), &before), 0);
    ASSERT_TRUE(history.add("B:"));
    struct stat after {};
    ASSERT_EQ(stat(history.file().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.path())) ++entries;
    EXPECT_EQ(entries, 1u);

    // A home that cannot take the file: the change fails, and says so.
    const PromptHistory nowhere(temp.path() / "no-such-folder" / "target_history");
    EXPECT_FALSE(nowhere.add("A:"));
    EXPECT_EQ(nowhere.lines(), Lines{});
}

}  // namespace
}  // namespace dos
