// -j inside one directory, end to end on real ARC archives: the jobs share
// its archives, each converted by exactly one of them, and the batch tells
// them one line per archive in the directory's listing order, with each
// job's DOS transcript whole; a failing archive among them, --skip-existing
// and the dry run agree with what the shared run does.

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "conversion/conversion_run.h"

namespace conversion_test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

Members membersOf(int n) { return {{"M" + std::to_string(n) + ".TXT", text(2500 + 131 * static_cast<std::size_t>(n), static_cast<unsigned>(n))}}; }

std::string nameOf(int n) { return "A" + std::string(n < 10 ? "0" : "") + std::to_string(n); }

class SharedDirectory : public ConversionRun {
protected:
    static constexpr int kArchives = 12;

    // U:\MANY with kArchives archives A01 to A12; A05 damaged.
    void SetUp() override {
        ConversionRun::SetUp();
        if (!haveArc()) return;
        for (int n = 1; n <= kArchives; ++n) makeArc(many(), nameOf(n), membersOf(n));
        const fs::path broken = many() / (nameOf(5) + ".ARC");
        std::string bytes = readFile(broken);
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
        writeFile(broken, bytes);
    }

    fs::path many() const { return user() / "MANY"; }
    std::string arcPath(int n) const { return (many() / (nameOf(n) + ".ARC")).string(); }

    testing_support::ProcessResult batch(std::vector<std::string> arguments) {
        RunOptions run;
        run.arguments = std::move(arguments);
        return kavren("", run);
    }

    // The archive lines of standard output, and what each says after the ARC's path.
    std::vector<std::pair<int, std::string>> archiveLines(const std::string& out) const {
        std::vector<std::pair<int, std::string>> found;
        const std::string prefix = (many() / "A").string();
        for (const std::string& line : dosLines(out)) {
            if (!line.starts_with(prefix)) continue;
            found.emplace_back(std::stoi(line.substr(prefix.size(), 2)), line.substr(prefix.size() + 7));  // after "NN.ARC "
        }
        return found;
    }

    void expectNothingLeft() {
        for (const auto& entry : fs::recursive_directory_iterator(home())) {
            EXPECT_NE(entry.path().filename(), "ABCD1234") << "a work directory was left: " << entry.path();
            EXPECT_NE(entry.path().filename(), "TEMP.$$$") << entry.path();
        }
        EXPECT_FALSE(fs::exists(home() / "jobs" / "claims") && !fs::is_empty(home() / "jobs" / "claims"))
            << "the claims of the directory were left";
        EXPECT_TRUE(testing_support::hiddenFiles(many()).empty()) << "a temporary file was left in the directory";
    }
};

// Four jobs share one directory: every archive is tried by exactly one of
// them, each job's transcript is whole (its run from the work directory's
// making to its completion message, never another job's lines inside), the
// lines come in the directory's order, the damaged archive is named with its
// reason, and the summary and status are those of one job.
TEST_F(SharedDirectory, FourJobsConvertEachArchiveOnceAndTellThemInTheDirectorysOrder) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    const testing_support::ProcessResult result = batch({"-v", "-j", "4", many().string()});
    EXPECT_EQ(result.status, 1) << result.out << result.err;

    std::map<std::string, int> tried;
    std::size_t jobs = 0;
    bool inRun = false;
    for (const std::string& line : dosLines(result.out)) {
        if (line.starts_with("Directory " + many().string() + " as D: (job ")) {
            EXPECT_FALSE(inRun) << "a transcript began inside another: " << line;
            EXPECT_EQ(line, "Directory " + many().string() + " as D: (job " + std::to_string(++jobs) + " of 4)");
            inRun = true;
        } else if (line.starts_with("UNarcing ")) {
            EXPECT_TRUE(inRun) << line;
            ++tried[line.substr(9)];
        } else if (line == "Processing complete for `D:' Subdirectory or Diskette!") {
            EXPECT_TRUE(inRun) << "a completion message outside a transcript";
            inRun = false;
        }
    }
    EXPECT_EQ(jobs, 4u) << result.out;
    ASSERT_EQ(tried.size(), static_cast<std::size_t>(kArchives)) << result.out;
    for (const auto& [name, times] : tried) EXPECT_EQ(times, 1) << name << " was tried " << times << " times";

    std::vector<int> order;
    for (const auto& [n, said] : archiveLines(result.out)) {
        order.push_back(n);
        EXPECT_TRUE(std::regex_match(said, std::regex(R"(-> A\d\d\.DWC: 1 member\(s\), \d+ -> \d+ bytes \(\d+%\), \d+\.\d\d s)"))) << said;
    }
    std::vector<int> expectedOrder;
    for (int n = 1; n <= kArchives; ++n)
        if (n != 5) expectedOrder.push_back(n);
    EXPECT_EQ(order, expectedOrder) << result.out;
    EXPECT_EQ(dosLines(result.err),
              std::vector<std::string>{"kavren: " + arcPath(5) + ": NOT converted - damaged, or encrypted with a password"})
        << result.err;
    EXPECT_NE(result.out.find("\n11 archive(s) converted, 1 NOT converted, 0 skipped, in 1 directory\n"), std::string::npos)
        << result.out;
    for (int n = 1; n <= kArchives; ++n) {
        if (n == 5) EXPECT_FALSE(fs::exists(many() / (nameOf(n) + ".DWC")));
        else expectConverted(many() / (nameOf(n) + ".DWC"), membersOf(n));
    }
    expectNothingLeft();
}

// With --skip-existing the jobs that share a directory skip each DWC that
// holds its ARC's members, leave one in the way as it is, and convert the
// rest, each once; the dry run names the same, archive for archive, and
// changes nothing.
TEST_F(SharedDirectory, SkipExistingAndTheDryRunAgreeWithTheSharedRun) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    fs::remove(many() / (nameOf(5) + ".ARC"));
    makeArc(many(), nameOf(5), membersOf(5));
    ASSERT_EQ(batch({"-j", "3", many().string()}).status, 0);
    for (int n : {2, 3, 7, 8, 11}) fs::remove(many() / (nameOf(n) + ".DWC"));
    writeFile(many() / (nameOf(9) + ".DWC"), "no DWC at all");

    const testing_support::ProcessResult dry = batch({"-n", "--skip-existing", "-j", "4", many().string()});
    EXPECT_EQ(dry.status, 1) << dry.out << dry.err;
    const testing_support::ProcessResult run = batch({"--skip-existing", "-j", "4", many().string()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;

    std::map<int, std::string> would, did;
    for (const auto& [n, said] : archiveLines(dry.out)) would[n] = said;
    for (const auto& [n, said] : archiveLines(run.out)) did[n] = said;
    for (int n = 1; n <= kArchives; ++n) {
        SCOPED_TRACE(nameOf(n));
        const bool converts = n == 2 || n == 3 || n == 7 || n == 8 || n == 11;
        if (converts) {
            EXPECT_EQ(would[n], "-> " + nameOf(n) + ".DWC: would be converted");
            EXPECT_TRUE(did[n].starts_with("-> " + nameOf(n) + ".DWC: 1 member(s), ")) << did[n];
            expectConverted(many() / (nameOf(n) + ".DWC"), membersOf(n));
        } else if (n != 9) {
            EXPECT_EQ(would[n], "-> " + nameOf(n) + ".DWC: would be skipped, it already holds every member");
            EXPECT_EQ(did[n], "-> " + nameOf(n) + ".DWC: skipped, it already holds every member");
        }
    }
    EXPECT_EQ(readFile(many() / (nameOf(9) + ".DWC")), "no DWC at all");
    EXPECT_NE(dry.err.find(arcPath(9) + ": would NOT be converted - " + nameOf(9) + ".DWC is in the way"), std::string::npos)
        << dry.err;
    EXPECT_NE(run.err.find(arcPath(9) + ": NOT converted - " + nameOf(9) + ".DWC is in the way"), std::string::npos) << run.err;
    EXPECT_NE(dry.out.find("Dry run: 5 archive(s) would be converted, 1 NOT, 6 skipped, in 1 directory - nothing changed"),
              std::string::npos)
        << dry.out;
    EXPECT_NE(run.out.find("\n5 archive(s) converted, 1 NOT converted, 6 skipped, in 1 directory\n"), std::string::npos) << run.out;
    expectNothingLeft();
}

// A directory shared by jobs beside directories of one job each: every
// directory's lines come together, in its order, and the jobs that joined
// the big one took part of it.
TEST_F(SharedDirectory, ADirectoryIsSharedOnceEveryDirectoryHasStarted) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(user() / "SMALL", "ONLY", membersOf(20));
    const testing_support::ProcessResult result = batch({"-v", "-j", "3", (user() / "SMALL").string(), many().string()});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("Directory " + (user() / "SMALL").string() + " as D:\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Directory " + many().string() + " as D: (job 2 of "), std::string::npos) << result.out;
    std::vector<int> order;
    for (const auto& [n, said] : archiveLines(result.out)) order.push_back(n);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << result.out;
    EXPECT_EQ(order.size(), static_cast<std::size_t>(kArchives - 1)) << result.out;
    EXPECT_NE(result.out.find("\n12 archive(s) converted, 1 NOT converted, 0 skipped, in 2 directories\n"), std::string::npos)
        << result.out;
    expectConverted(user() / "SMALL" / "ONLY.DWC", membersOf(20));
    expectNothingLeft();
}

// Jobs that share a directory write their DWCs under -o's directory, each
// once, and the source is left as it was: nothing made beside its ARCs.
TEST_F(SharedDirectory, SharedJobsWriteIntoTheOutputAndOnlyReadTheSource) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    const fs::path output = user() / "OUT";
    const testing_support::ProcessResult result = batch({"-v", "-j", "4", "-o", output.string(), many().string()});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("Directory " + many().string() + " as D:, its DWCs into " + (output / "MANY").string() +
                              " as E: (job 2 of 4)"),
              std::string::npos)
        << result.out;
    for (int n = 1; n <= kArchives; ++n) {
        SCOPED_TRACE(nameOf(n));
        EXPECT_FALSE(fs::exists(many() / (nameOf(n) + ".DWC")));
        if (n == 5) EXPECT_FALSE(fs::exists(output / "MANY" / (nameOf(n) + ".DWC")));
        else expectConverted(output / "MANY" / (nameOf(n) + ".DWC"), membersOf(n));
    }
    EXPECT_NE(result.out.find("\n11 archive(s) converted, 1 NOT converted, 0 skipped, in 1 directory\n"), std::string::npos)
        << result.out;
    expectNothingLeft();
}

}  // namespace
}  // namespace conversion_test
