// The names that jobs share out: each taken by exactly one claim, also when
// several processes claim the same names at once; a new set starts empty,
// whatever a killed batch left under its number.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dos/claim_set.h"
#include "dos_test_support.h"

namespace dos {
namespace {

class ClaimSetTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("KAVREN_HOME", home_.path().c_str(), 1); }
    void TearDown() override { unsetenv("KAVREN_HOME"); }
    test::TemporaryDirectory home_;
};

TEST_F(ClaimSetTest, ANameIsTakenByItsFirstClaimAlone) {
    const ClaimSet set = ClaimSet::create(1);
    const ClaimSet same = ClaimSet::named(set.handle());
    EXPECT_EQ(set.claimed(), 0u);
    EXPECT_TRUE(set.claim("FOO"));
    EXPECT_FALSE(set.claim("FOO"));
    EXPECT_FALSE(same.claim("FOO"));
    EXPECT_TRUE(same.claim("BAR$1"));
    EXPECT_EQ(set.claimed(), 2u);
    // Nothing that is no name of a file in the set is ever taken.
    for (const char* none : {"", ".", "..", "A/B"}) EXPECT_FALSE(set.claim(none)) << none;
    EXPECT_EQ(set.claimed(), 2u);

    // Made anew, the number starts empty; removed, it takes no claim.
    const ClaimSet again = ClaimSet::create(1);
    EXPECT_EQ(again.claimed(), 0u);
    EXPECT_TRUE(again.claim("FOO"));
    again.remove();
    EXPECT_FALSE(std::filesystem::exists(again.handle()));
    EXPECT_FALSE(again.claim("BAR"));
    EXPECT_EQ(again.claimed(), 0u);
}

// Four processes claim the same 200 names in the same order: each name is
// taken once, and all of them are taken.
TEST_F(ClaimSetTest, ProcessesClaimingAtOnceTakeEachNameOnce) {
    const ClaimSet set = ClaimSet::create(7);
    constexpr int kNames = 200;
    constexpr int kProcesses = 4;
    std::vector<int> pipes;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            std::string taken;
            for (int n = 0; n < kNames; ++n)
                if (set.claim("N" + std::to_string(n))) taken += std::to_string(n) + " ";
            const ssize_t written = write(ends[1], taken.data(), taken.size());
            _exit(written == static_cast<ssize_t>(taken.size()) ? 0 : 1);
        }
        close(ends[1]);
        pipes.push_back(ends[0]);
        children.push_back(child);
    }
    std::vector<int> takenBy(kNames, 0);
    for (int p = 0; p < kProcesses; ++p) {
        std::string text;
        char buffer[4096];
        for (ssize_t count; (count = read(pipes[p], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(count));
        close(pipes[p]);
        int status = 0;
        waitpid(children[p], &status, 0);
        EXPECT_EQ(status, 0);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t blank = text.find(' ', at);
            ++takenBy[std::stoi(text.substr(at, blank - at))];
            at = blank + 1;
        }
    }
    for (int n = 0; n < kNames; ++n) EXPECT_EQ(takenBy[n], 1) << "N" << n;
    EXPECT_EQ(set.claimed(), static_cast<std::size_t>(kNames));
}

}  // namespace
}  // namespace dos
