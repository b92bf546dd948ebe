// How many threads the DWC packer starts for a set of files: none for the
// few small files of a DOS-era archive, one per share of the bytes for big
// ones, never more than it may use nor than there are files.

#include "tools/dwc/parallel_packer.h"

#include <gtest/gtest.h>

namespace tools::dwc {
namespace {

std::vector<SourceFile> filesOf(std::initializer_list<std::uint64_t> sizes) {
    std::vector<SourceFile> files;
    for (std::uint64_t size : sizes) {
        files.push_back(
            {.memberName = "F", .dosPath = "F", .directory = ".", .dosName = "F", .modified = 0, .readOnly = false, .size = size});
    }
    return files;
}

TEST(ParallelPackerWorkers, OnePerShareOfTheBytes) {
    constexpr std::uint64_t kK = 1024;
    const struct {
        const char* name;
        std::vector<SourceFile> files;
        unsigned threads;
        std::size_t expected;
    } cases[] = {
        {"no files", filesOf({}), 8, 0},
        {"the members of a DOS-era archive", filesOf({200, 2 * kK, 8 * kK, 20 * kK}), 8, 0},
        {"one big file", filesOf({64 * 1024 * kK}), 8, 0},
        {"just under two shares", filesOf({256 * kK, 256 * kK - 1}), 8, 0},
        {"two shares", filesOf({256 * kK, 256 * kK}), 8, 2},
        {"many shares, few threads", filesOf({1024 * kK, 1024 * kK, 1024 * kK}), 2, 2},
        {"many shares, few files", filesOf({4096 * kK, 4096 * kK, 4096 * kK}), 8, 3},
        {"one thread", filesOf({4096 * kK, 4096 * kK}), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParallelPacker::workersFor(c.files, c.threads), c.expected);
    }
}

}  // namespace
}  // namespace tools::dwc
