// The batch form, kavren [options] DIR..., end to end with the real
// interpreter and archivers on real ARC archives: host paths with blanks and
// DOS paths, trees, a dry run, parallel jobs, a damaged archive, the log and
// the quiet form, the home's lock.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "conversion/conversion_run.h"
#include "dos/home_lock.h"
#include "support/small_disk.h"

namespace conversion_test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

const Members kSmall{{"README.TXT", text(3000, 11)}, {"DATA.BIN", noise(900, 12)}};

std::string completion(const std::string& target) { return "Processing complete for `" + target + "' Subdirectory or Diskette!"; }

// Every entry below a directory with its bytes ("<dir>" for a directory).
std::map<std::string, std::string> tree(const fs::path& directory) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string name = fs::relative(entry.path(), directory).string();
        entries[name] = entry.is_directory() ? "<dir>" : entry.is_symlink() ? "<link>" : readFile(entry.path());
    }
    return entries;
}

class BatchRun : public ConversionRun {
protected:
    testing_support::ProcessResult batch(std::vector<std::string> arguments, RunOptions run = {}) {
        run.arguments = std::move(arguments);
        return kavren("", run);
    }

    // No work directory anywhere in the home: not C:\ABCD1234 of the home's
    // own drive C:, nor of any job's.
    void expectNoWorkDirectory() {
        for (const auto& entry : fs::recursive_directory_iterator(home()))
            EXPECT_NE(entry.path().filename(), "ABCD1234") << entry.path();
    }

    // The last line, the summary.
    static std::string summary(const testing_support::ProcessResult& result) { return dosLines(result.out).back(); }
};

TEST_F(BatchRun, HostPathsWithBlanksAndDosPathsAreEachConvertedAsATypedTarget) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    const fs::path blanks = user() / "My Old Archives";
    makeArc(blanks, "OLD", kSmall);
    makeArc(diskette() / "ARCS", "DISK", kSmall);

    testing_support::ProcessResult result = batch({blanks.string(), "a:\\arcs\\"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    expectConverted(blanks / "OLD.DWC", kSmall);
    expectConverted(diskette() / "ARCS" / "DISK.DWC", kSmall);

    const std::vector<std::string> lines = dosLines(result.out);
    EXPECT_EQ(result.out.find("\x1b["), std::string::npos) << "the screen was cleared";
    EXPECT_EQ(result.out.find("What SUBDIRECTORY"), std::string::npos) << "the batch asked";
    // The host folder is reached under its alias, the DOS path as DOS names it.
    const auto hostTarget = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("Processing complete for `U:\\MY_O");
    });
    ASSERT_NE(hostTarget, lines.end()) << result.out;
    EXPECT_TRUE(inOrder(lines, {"", "Making Temporary SUBDIRECTORY C:\\ABCD1234", "Making Temporary FILE listing - File name TEMP.$$$",
                                "OLD", "", "UNarcing OLD", "", "COMPRESSING OLD", "", "CHECKING FILE INTEGRATY", "",
                                "COPYING OLD.DWC to Original Subdirectory", "", *hostTarget, "", "Making Temporary SUBDIRECTORY C:\\ABCD1234",
                                "DISK", "", completion("A:\\ARCS"),
                                "2 archive(s) converted, 0 NOT converted, 0 skipped, in 2 directories"}))
        << result.out;
    EXPECT_EQ(summary(result), "2 archive(s) converted, 0 NOT converted, 0 skipped, in 2 directories");
    expectNoWorkDirectory();
    for (const auto& entry : fs::recursive_directory_iterator(temp_.path()))
        EXPECT_NE(entry.path().filename(), "TEMP.$$$") << entry.path();
    // The batch's own DOS state is where it was: the jobs have states of their own.
    EXPECT_EQ(session().currentDrive(), 'U');
    EXPECT_EQ(session().currentDirectory('U'), "U:\\");
    EXPECT_EQ(session().currentDirectory('C'), "C:\\");
}

TEST_F(BatchRun, RecursiveConvertsEveryDirectoryOfTheTreeThatHoldsArchivesInSortedOrder) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    const fs::path top = diskette() / "TREE";
    makeArc(top, "TOP", kSmall);
    makeArc(top / "SUB" / "DEEP", "DEEP", kSmall);
    makeArc(top / "OTHER", "OTHER", kSmall);
    writeFile(top / "SUB" / "PLAIN.TXT", "no archive here");
    fs::create_directory_symlink(top / "OTHER", top / "AGAIN");  // reached twice, converted once

    testing_support::ProcessResult result = batch({"-r", "A:\\TREE"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    std::vector<std::string> completions;
    for (const std::string& line : dosLines(result.out))
        if (line.starts_with("Processing complete")) completions.push_back(line);
    EXPECT_EQ(completions, (std::vector<std::string>{completion("A:\\TREE"), completion("A:\\TREE\\AGAIN"), completion("A:\\TREE\\SUB\\DEEP")}))
        << result.out;
    EXPECT_EQ(summary(result), "3 archive(s) converted, 0 NOT converted, 0 skipped, in 3 directories");
    expectConverted(top / "TOP.DWC", kSmall);
    expectConverted(top / "SUB" / "DEEP" / "DEEP.DWC", kSmall);
    expectConverted(top / "OTHER" / "OTHER.DWC", kSmall);
    EXPECT_FALSE(fs::exists(top / "SUB" / "SUB.DWC"));
}

TEST_F(BatchRun, DryRunListsWhatWouldBeConvertedAndSkippedAndChangesNothing) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(diskette() / "ARCS", "NEW", kSmall);
    makeArc(diskette() / "ARCS", "DONE", kSmall);
    ASSERT_EQ(batch({"A:\\ARCS"}).status, 0);
    fs::remove(diskette() / "ARCS" / "NEW.DWC");
    const auto before = tree(temp_.path());

    testing_support::ProcessResult result = batch({"-n", "--skip-existing", "A:\\ARCS", "A:\\NOSUCH"});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(dosLines(result.out),
              (std::vector<std::string>{"*** A:\\NOSUCH could not be listed - nothing converted", "A:\\ARCS",
                                        "    DONE.ARC skipped - DONE.DWC already holds every member of DONE.ARC",
                                        "    NEW.ARC would be converted to NEW.DWC",
                                        "Dry run: 1 archive(s) would be converted, 1 skipped, in 2 directories - nothing changed"}));
    EXPECT_EQ(tree(temp_.path()), before) << "the dry run changed something";
}

// The dry run names exactly the archives the run then tries, in its order,
// and those it skips: a directory named like an archive (which the run tries
// and cannot unpack), a damaged ARC, and one whose DWC already holds its
// members.
TEST_F(BatchRun, TheDryRunNamesTheArchivesTheRunTriesAndSkips) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    const fs::path arcs = user() / "ARCS";
    makeArc(arcs, "DONE", kSmall);
    ASSERT_EQ(batch({"U:\\ARCS"}).status, 0);
    makeArc(arcs, "GOOD", kSmall);
    const fs::path broken = makeArc(arcs, "BROKEN", kSmall);
    std::string bytes = readFile(broken);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    writeFile(broken, bytes);
    fs::create_directory(arcs / "DIRX.ARC");

    const testing_support::ProcessResult dry = batch({"-n", "--skip-existing", "U:\\ARCS"});
    EXPECT_EQ(dry.status, 0) << dry.out << dry.err;
    std::vector<std::string> wouldTry, wouldSkip;
    for (const std::string& line : dosLines(dry.out)) {
        if (line.ends_with(".DWC") && line.find(".ARC would be converted to ") != std::string::npos)
            wouldTry.push_back(line.substr(4, line.find(".ARC") - 4));
        else if (line.find(".ARC skipped - ") != std::string::npos)
            wouldSkip.push_back(line.substr(4, line.find(".ARC") - 4));
    }

    const testing_support::ProcessResult run = batch({"--skip-existing", "U:\\ARCS"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    std::vector<std::string> tried, skipped;
    for (const std::string& line : dosLines(run.out)) {
        if (line.starts_with("UNarcing ")) tried.push_back(line.substr(9));
        if (line.starts_with("SKIPPING ")) skipped.push_back(line.substr(9, line.find(' ', 9) - 9));
    }
    EXPECT_EQ(tried, (std::vector<std::string>{"BROKEN", "DIRX", "GOOD"})) << run.out;
    EXPECT_EQ(skipped, std::vector<std::string>{"DONE"}) << run.out;
    EXPECT_EQ(wouldTry, tried) << dry.out;
    EXPECT_EQ(wouldSkip, skipped) << dry.out;
    EXPECT_TRUE(inOrder(dosLines(run.out), {"*** BROKEN NOT converted - UNarcing failed", "*** DIRX NOT converted - UNarcing failed"}))
        << run.out;
    EXPECT_EQ(summary(run), "1 archive(s) converted, 2 NOT converted, 1 skipped, in 1 directory");
    expectConverted(arcs / "GOOD.DWC", kSmall);
}

TEST_F(BatchRun, FourJobsGiveTheSameArchivesAsOneAndNeverMixTwoDirectoriesLines) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    std::vector<std::string> targets;
    std::map<fs::path, Members> expected;
    for (int d = 1; d <= 8; ++d) {
        const std::string directory = "DIR" + std::to_string(d);
        for (const char* kind : {"A", "B"}) {
            const std::string name = "D" + std::to_string(d) + kind;
            const Members members{{name + ".TXT", text(4000 + 97 * static_cast<std::size_t>(d), static_cast<unsigned>(d))}};
            makeArc(user() / directory, name, members);
            expected[user() / directory / (name + ".DWC")] = members;
        }
        targets.push_back("U:\\" + directory);
    }

    std::map<fs::path, Members> oneJob, fourJobs;
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        std::vector<std::string> arguments{"-j", jobs};
        arguments.insert(arguments.end(), targets.begin(), targets.end());
        testing_support::ProcessResult result = batch(arguments);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(summary(result), "16 archive(s) converted, 0 NOT converted, 0 skipped, in 8 directories");
        std::map<fs::path, Members>& converted = jobs == std::string("1") ? oneJob : fourJobs;
        for (const auto& [dwc, members] : expected) {
            converted[dwc] = dwcMembers(dwc);
            fs::remove(dwc);
        }
        // Each directory's lines stand together: from its first line to its
        // completion, no line names another directory's archives.
        std::string current;
        std::set<std::string> done;
        for (const std::string& line : dosLines(result.out)) {
            if (line.starts_with(" Directory of  U:\\DIR")) {
                EXPECT_TRUE(current.empty()) << "a listing inside " << current;
                current = line.substr(std::string(" Directory of  U:\\DIR").size());
                EXPECT_TRUE(done.insert(current).second) << "directory " << current << " twice";
            } else if (line.starts_with("Processing complete for `U:\\DIR")) {
                EXPECT_EQ(line, completion("U:\\DIR" + current));
                current.clear();
            } else if (line.starts_with("UNarcing D") || line.starts_with("COMPRESSING D")) {
                EXPECT_EQ(line.substr(line.find(' ') + 2, 1), current) << line;
            }
        }
        EXPECT_EQ(done.size(), 8u);
    }
    EXPECT_EQ(oneJob, expected);
    EXPECT_EQ(fourJobs, oneJob);
    expectNoWorkDirectory();
}

TEST_F(BatchRun, ADamagedArchiveIsNotConvertedTheRestIsAndTheSummarySaysSo) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(user() / "ONE", "GOOD1", kSmall);
    makeArc(user() / "TWO", "GOOD2", kSmall);
    fs::path broken = makeArc(user() / "TWO", "BROKEN", kSmall);
    std::string bytes = readFile(broken);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    writeFile(broken, bytes);
    makeArc(user() / "THREE", "GOOD3", kSmall);

    testing_support::ProcessResult result = batch({"-j", "2", "U:\\ONE", "U:\\TWO", "U:\\THREE"});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_TRUE(inOrder(dosLines(result.out), {"*** BROKEN NOT converted - UNarcing failed", completion("U:\\TWO"),
                                               "*** 1 archive(s) NOT converted: BROKEN"}))
        << result.out;
    EXPECT_EQ(summary(result), "3 archive(s) converted, 1 NOT converted, 0 skipped, in 3 directories");
    EXPECT_FALSE(fs::exists(user() / "TWO" / "BROKEN.DWC"));
    expectConverted(user() / "TWO" / "GOOD2.DWC", kSmall);
    expectConverted(user() / "THREE" / "GOOD3.DWC", kSmall);
}

TEST_F(BatchRun, QuietShowsOnlyWhatWasNotDoneAndTheLogGetsEverythingAppended) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(user() / "ONE", "GOOD", kSmall);
    fs::path broken = makeArc(user() / "TWO", "BROKEN", kSmall);
    writeFile(broken, readFile(broken).substr(0, 40));  // cut short
    const fs::path log = temp_.path() / "batch transcript.log";
    writeFile(log, "earlier\n");

    testing_support::ProcessResult result = batch({"-q", "--log", log.string(), "U:\\ONE", "U:\\TWO", "U:\\NONE"});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(dosLines(result.out), (std::vector<std::string>{"*** U:\\NONE could not be listed - nothing converted",
                                                              "*** BROKEN NOT converted - UNarcing failed",
                                                              "    BROKEN.ARC: truncated",
                                                              "*** 1 archive(s) NOT converted: BROKEN",
                                                              "1 archive(s) converted, 1 NOT converted, 0 skipped, in 3 directories"}));
    const std::string logged = readFile(log);
    EXPECT_TRUE(logged.starts_with("earlier\n")) << "the log was not appended to";
    EXPECT_EQ(logged.find('\r'), std::string::npos) << "the log has CR LF line ends";
    for (const char* line : {"UNarcing GOOD\n", "COPYING GOOD.DWC to Original Subdirectory\n", "*** BROKEN NOT converted - UNarcing failed\n",
                             "Processing complete for `U:\\TWO' Subdirectory or Diskette!\n"})
        EXPECT_NE(logged.find(line), std::string::npos) << line << logged;
    EXPECT_TRUE(logged.ends_with("1 archive(s) converted, 1 NOT converted, 0 skipped, in 3 directories\n")) << logged;
}

TEST_F(BatchRun, ABatchWhileAnotherRunHoldsTheHomeTouchesNothing) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(user() / "ONE", "GOOD", kSmall);
    std::optional<dos::HomeLock> held = dos::HomeLock::tryTake(home());
    ASSERT_TRUE(held);
    testing_support::ProcessResult result = batch({"U:\\ONE"});
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_EQ(dosLines(result.out),
              (std::vector<std::string>{"", "OOPS - another kavren run is using this DOS home - try again when it ends"}));
    EXPECT_FALSE(fs::exists(user() / "ONE" / "GOOD.DWC"));
}


// A job's DOS home on a full disk (a small tmpfs: only root may mount one):
// the run says which drive is full and where it is on the host, leaves
// nothing in the way, and the summary counts the archive as not converted;
// once there is room, the next batch converts it.
TEST_F(BatchRun, AFullHomeIsToldAsAFullDiskAndLeavesNothingInTheWay) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(user() / "ONE", "GOOD", kSmall);
    testing_support::SmallDisk disk(home() / "jobs", 512 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "only root may mount a small disk";
    ASSERT_EQ(batch({"U:\\ONE"}).status, 0);  // the job's home is made
    fs::remove(user() / "ONE" / "GOOD.DWC");
    const fs::path filler = home() / "jobs" / "filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }
    const fs::path jobC = home() / "jobs" / "1" / "drive_c";

    testing_support::ProcessResult full = batch({"U:\\ONE"});
    EXPECT_EQ(full.status, 2) << full.out << full.err;
    const std::vector<std::string> lines = dosLines(full.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "OOPS - drive C: is full - make room there and try again"), lines.end())
        << full.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    " + jobC.string()), lines.end()) << full.out;
    EXPECT_EQ(full.out.find("Input past end of file"), std::string::npos) << full.out;
    EXPECT_EQ(summary(full), "0 archive(s) converted, 1 NOT converted, 0 skipped, in 1 directory");
    EXPECT_FALSE(fs::exists(jobC / "TEMP.$$$"));

    fs::remove(filler);
    testing_support::ProcessResult roomy = batch({"U:\\ONE"});
    EXPECT_EQ(roomy.status, 0) << roomy.out << roomy.err;
    expectConverted(user() / "ONE" / "GOOD.DWC", kSmall);
}

// A job killed outright (in its listing, say) leaves its TEMP.$$$ in its own
// drive C:\ and its work directory: the next batch's job removes both, with
// a line each, and converts.
TEST_F(BatchRun, WhatAKilledJobLeftInItsOwnHomeIsRemovedByTheNextJob) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(user() / "ONE", "GOOD", kSmall);
    ASSERT_EQ(batch({"U:\\ONE"}).status, 0);  // the job's home is made
    fs::remove(user() / "ONE" / "GOOD.DWC");
    const fs::path jobC = home() / "jobs" / "1" / "drive_c";
    writeFile(jobC / "TEMP.$$$", "\r\n Volume in drive U is half a listing\r\n");
    writeFile(jobC / "ABCD1234" / "README.TXT", "an unpacked member");

    testing_support::ProcessResult result = batch({"U:\\ONE"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    const std::vector<std::string> lines = dosLines(result.out);
    EXPECT_TRUE(inOrder(lines, {"Removed TEMP.$$$ of an earlier run that ended early, in C:\\",
                                "Removed 1 file(s) of an earlier run that ended early, in C:\\ABCD1234"}))
        << result.out;
    expectConverted(user() / "ONE" / "GOOD.DWC", kSmall);
    EXPECT_FALSE(fs::exists(jobC / "TEMP.$$$"));
}

}  // namespace
}  // namespace conversion_test
