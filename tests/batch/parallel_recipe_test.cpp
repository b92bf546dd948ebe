// The README's recipe for collections beyond one machine, run on this one:
// GNU parallel starts one kavren -r per top-level directory, four at a time,
// each with the DOS home of its job slot ({%}), so that the whole tree is
// converted (the directories below the top-level ones too), and
// --skip-existing makes a second pass do nothing but check.

#include <gtest/gtest.h>

#include "conversion/conversion_run.h"

namespace conversion_test {
namespace {

TEST_F(ConversionRun, GnuParallelRecipeConvertsEveryTopLevelDirectoryWithOneHomePerJobSlot) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    if (!fs::exists("/usr/bin/parallel")) GTEST_SKIP() << "GNU parallel is not installed";
    const fs::path collection = temp_.path() / "collection";
    std::map<fs::path, Members> expected;
    std::vector<std::string> argv{"/usr/bin/parallel", "--will-cite", "--jobs", "4",
                                  "KAVREN_HOME=" + (temp_.path() / "home{%}").string() + " " +
                                      testing_support::program("kavren").string() + " -r --skip-existing --log " +
                                      (temp_.path() / "log{%}.txt").string() + " {}",
                                  ":::"};
    for (int d = 1; d <= 8; ++d) {
        const std::string name = "SET" + std::to_string(d);
        const Members members{{name + ".TXT", text(3000 + 11 * static_cast<std::size_t>(d), static_cast<unsigned>(d))}};
        const fs::path top = collection / ("part " + std::to_string(d));  // a blank in each name
        makeArc(top, name, members);
        expected[top / (name + ".DWC")] = members;
        // Below it, a directory with archives of its own, and one deeper down.
        const Members deeper{{"DEEP.TXT", text(500 + static_cast<std::size_t>(d), static_cast<unsigned>(d + 20))}};
        makeArc(top / "older", "OLD" + std::to_string(d), deeper);
        makeArc(top / "older" / "oldest", "OLDEST", deeper);
        expected[top / "older" / ("OLD" + std::to_string(d) + ".DWC")] = deeper;
        expected[top / "older" / "oldest" / "OLDEST.DWC"] = deeper;
        argv.push_back(top.string());
    }
    testing_support::ProcessOptions options;
    options.unsetEnv = {"KAVREN_DOS_STATE", "KAVREN_HOME"};
    // parallel keeps what it learns of the machine (the longest command
    // line) in its home: a fresh one, so that nothing a run elsewhere left
    // there counts.
    // parallel and its shells need a host PATH (the test's DOS session set a
    // DOS one).
    options.setEnv = {{"PARALLEL_HOME", (temp_.path() / "parallel").string()}, {"PATH", "/usr/bin:/bin"}};

    const testing_support::ProcessResult first = testing_support::run(argv, options);
    EXPECT_EQ(first.status, 0) << first.out << first.err;
    for (const auto& [dwc, members] : expected) expectConverted(dwc, members);
    for (int slot = 1; slot <= 4; ++slot) EXPECT_TRUE(fs::exists(temp_.path() / ("home" + std::to_string(slot)) / "kavren.lock")) << slot;
    EXPECT_FALSE(fs::exists(temp_.path() / "home5"));

    const testing_support::ProcessResult again = testing_support::run(argv, options);
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    std::size_t skipped = 0;
    for (const std::string& line : dosLines(again.out))
        skipped += line == "0 archive(s) converted, 0 NOT converted, 3 skipped, in 3 directories" ? 1 : 0;
    EXPECT_EQ(skipped, 8u) << again.out;
}

}  // namespace
}  // namespace conversion_test
