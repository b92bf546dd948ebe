// The batch form, kavren [options] DIR..., end to end with the real
// interpreter and archivers on real ARC archives: host paths with blanks and
// DOS paths, trees, a dry run, parallel jobs, damaged archives, the log, the
// quiet and the verbose form, the home's lock, a full or dead job's home.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "conversion/conversion_run.h"
#include "dos/home_lock.h"
#include "support/small_disk.h"

namespace conversion_test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

const Members kSmall{{"README.TXT", text(3000, 11)}, {"DATA.BIN", noise(900, 12)}};

// Every entry below a directory with its bytes ("<dir>" for a directory).
std::map<std::string, std::string> tree(const fs::path& directory) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string name = fs::relative(entry.path(), directory).string();
        entries[name] = entry.is_directory() ? "<dir>" : entry.is_symlink() ? "<link>" : readFile(entry.path());
    }
    return entries;
}

// The lines a batch printed on one of its streams: LF line ends only.
std::vector<std::string> lines(const std::string& text) {
    EXPECT_EQ(text.find('\r'), std::string::npos) << "a CR in the batch's own output: " << text;
    return dosLines(text);
}

// The first line of a batch's summary.
std::string summary(const testing_support::ProcessResult& result) {
    for (const std::string& line : dosLines(result.out))
        if (line.find(" archive(s) converted, ") != std::string::npos || line.starts_with("Dry run: ")) return line;
    return {};
}

bool holds(const std::vector<std::string>& all, const std::string& line) { return std::find(all.begin(), all.end(), line) != all.end(); }

// The line of a converted archive: its path, its DWC, its members, sizes and time.
bool convertedLine(const std::string& line, const std::string& arc, const std::string& dwc, std::size_t members) {
    const std::string start = arc + " -> " + dwc + ": " + std::to_string(members) + " member(s), ";
    return line.starts_with(start) &&
           std::regex_match(line.substr(start.size()), std::regex(R"(\d+ -> \d+ bytes \(\d+%\), \d+\.\d\d s(, replaced .*)?)"));
}

bool anyConvertedLine(const std::vector<std::string>& all, const std::string& arc, const std::string& dwc, std::size_t members) {
    return std::any_of(all.begin(), all.end(), [&](const std::string& line) { return convertedLine(line, arc, dwc, members); });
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
};

// Each DIR, a host path with blanks or a DOS path, is converted as the root
// of a drive of its own, and named by its host path in the batch's lines:
// one per archive, LF line ends, and no screen cleared, nothing asked.
TEST_F(BatchRun, HostPathsWithBlanksAndDosPathsAreEachConvertedAndNamedByHostPath) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    const fs::path blanks = user() / "My Old Archives";
    makeArc(blanks, "OLD", kSmall);
    makeArc(diskette() / "ARCS", "DISK", kSmall);

    testing_support::ProcessResult result = batch({blanks.string(), "a:\\arcs\\"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    expectConverted(blanks / "OLD.DWC", kSmall);
    expectConverted(diskette() / "ARCS" / "DISK.DWC", kSmall);

    const std::vector<std::string> out = lines(result.out);
    EXPECT_TRUE(result.err.empty()) << result.err;
    ASSERT_EQ(out.size(), 4u) << result.out;
    EXPECT_TRUE(convertedLine(out[0], (blanks / "OLD.ARC").string(), "OLD.DWC", 2)) << out[0];
    EXPECT_TRUE(convertedLine(out[1], (diskette() / "ARCS" / "DISK.ARC").string(), "DISK.DWC", 2)) << out[1];
    EXPECT_EQ(out[2], "2 archive(s) converted, 0 NOT converted, 0 skipped, in 2 directories");
    EXPECT_TRUE(std::regex_match(out[3], std::regex(R"(\d+ bytes of ARC became \d+ bytes of DWC \(\d+%\); \d DWC\(s\) larger than their ARC)")))
        << out[3];
    expectNoWorkDirectory();
    for (const auto& entry : fs::recursive_directory_iterator(temp_.path()))
        EXPECT_NE(entry.path().filename(), "TEMP.$$$") << entry.path();
    // The batch's own DOS state is where it was: the jobs have states of their own.
    EXPECT_EQ(session().currentDrive(), 'U');
    EXPECT_EQ(session().currentDirectory('U'), "U:\\");
    EXPECT_EQ(session().currentDirectory('C'), "C:\\");

    // With -v each directory's DOS transcript comes first, headed with the
    // drive of its own its job converted it as, as a typed run of that drive.
    fs::remove(blanks / "OLD.DWC");
    const testing_support::ProcessResult verbose = batch({"-v", blanks.string()});
    const std::vector<std::string> transcript = lines(verbose.out);
    EXPECT_EQ(verbose.out.find("\x1b["), std::string::npos) << "the screen was cleared";
    EXPECT_EQ(verbose.out.find("What SUBDIRECTORY"), std::string::npos) << "the batch asked";
    EXPECT_TRUE(inOrder(transcript, {"Directory " + blanks.string() + " as D:", "", "Making Temporary SUBDIRECTORY C:\\ABCD1234",
                                     "Making Temporary FILE listing - File name TEMP.$$$", "OLD", "", "UNarcing OLD", "",
                                     "COMPRESSING OLD", "", "CHECKING FILE INTEGRATY", "", "COPYING OLD.DWC to Original Subdirectory",
                                     "", "Processing complete for `D:' Subdirectory or Diskette!"}))
        << verbose.out;
    EXPECT_TRUE(anyConvertedLine(transcript, (blanks / "OLD.ARC").string(), "OLD.DWC", 2)) << verbose.out;
}

TEST_F(BatchRun, RecursiveConvertsEveryDirectoryOfTheTreeInSortedOrderAndFollowsNoLink) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    const fs::path top = diskette() / "TREE";
    makeArc(top, "TOP", kSmall);
    makeArc(top / "SUB" / "DEEP", "DEEP", kSmall);
    makeArc(top / "OTHER", "OTHER", kSmall);
    writeFile(top / "SUB" / "PLAIN.TXT", "no archive here");
    fs::create_directory_symlink(top / "OTHER", top / "AGAIN");  // not followed: OTHER is converted where it lies

    testing_support::ProcessResult result = batch({"-r", "A:\\TREE"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    const std::vector<std::string> out = lines(result.out);
    ASSERT_GE(out.size(), 4u) << result.out;
    EXPECT_EQ(out[0], (top / "AGAIN").string() + ": a symbolic link to a directory, not followed (that directory is walked where it lies)");
    EXPECT_TRUE(convertedLine(out[1], (top / "TOP.ARC").string(), "TOP.DWC", 2)) << out[1];
    EXPECT_TRUE(convertedLine(out[2], (top / "OTHER" / "OTHER.ARC").string(), "OTHER.DWC", 2)) << out[2];
    EXPECT_TRUE(convertedLine(out[3], (top / "SUB" / "DEEP" / "DEEP.ARC").string(), "DEEP.DWC", 2)) << out[3];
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

    const std::string arcs = (diskette() / "ARCS").string();
    testing_support::ProcessResult result = batch({"-n", "--skip-existing", "A:\\ARCS"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(lines(result.out), (std::vector<std::string>{arcs + "/DONE.ARC -> DONE.DWC: would be skipped, it already holds every member",
                                                           arcs + "/NEW.ARC -> NEW.DWC: would be converted",
                                                           "Dry run: 1 archive(s) would be converted, 0 NOT, 1 skipped, in 1 directory - nothing changed"}));
    EXPECT_TRUE(result.err.empty()) << result.err;
    testing_support::ProcessResult replacing = batch({"-n", "A:\\ARCS"});
    EXPECT_EQ(lines(replacing.out).front(), arcs + "/DONE.ARC -> DONE.DWC: would replace the DONE.DWC that is there") << replacing.out;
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
    for (const std::string& line : lines(dry.out)) {
        const std::string base = line.substr(arcs.string().size() + 1, line.find(".ARC") - arcs.string().size() - 1);
        if (line.ends_with(": would be converted")) wouldTry.push_back(base);
        else if (line.find(": would be skipped") != std::string::npos) wouldSkip.push_back(base);
    }

    const testing_support::ProcessResult run = batch({"-v", "--skip-existing", "U:\\ARCS"});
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
    EXPECT_EQ(lines(run.err), (std::vector<std::string>{"kavren: " + (arcs / "BROKEN.ARC").string() +
                                                            ": NOT converted - damaged, or encrypted with a password",
                                                        "kavren: " + (arcs / "DIRX.ARC").string() + ": NOT converted - UNarcing failed"}))
        << run.err;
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
        std::vector<std::string> arguments{"-v", "-j", jobs};
        arguments.insert(arguments.end(), targets.begin(), targets.end());
        testing_support::ProcessResult result = batch(arguments);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(summary(result), "16 archive(s) converted, 0 NOT converted, 0 skipped, in 8 directories");
        std::map<fs::path, Members>& converted = jobs == std::string("1") ? oneJob : fourJobs;
        for (const auto& [dwc, members] : expected) {
            converted[dwc] = dwcMembers(dwc);
            fs::remove(dwc);
        }
        // Each directory's lines stand together: from its transcript's first
        // line to its last archive line, no line names another directory's archives.
        const std::string header = "Directory " + user().string() + "/DIR";
        std::string current;
        std::set<std::string> headers, done;
        for (const std::string& line : lines(result.out)) {
            if (line.starts_with(header)) {
                current = line.substr(header.size(), 1);
                done.insert(current);
                // A directory whose archives idle jobs shared has a header per job ("(job 2 of 2)").
                EXPECT_TRUE(headers.insert(line).second) << "directory " << current << " twice: " << line;
            } else if (line.starts_with("UNarcing D") || line.starts_with("COMPRESSING D")) {
                EXPECT_EQ(line.substr(line.find(' ') + 2, 1), current) << line;
            } else if (line.starts_with(user().string() + "/DIR")) {
                EXPECT_EQ(line.substr(user().string().size() + 4, 1), current) << line;
            }
        }
        EXPECT_EQ(done.size(), 8u);
    }
    EXPECT_EQ(oneJob, expected);
    EXPECT_EQ(fourJobs, oneJob);
    expectNoWorkDirectory();
}

// A damaged or truncated ARC is named by host path with its reason, nothing
// is written for it, and the next archive goes on.
TEST_F(BatchRun, ADamagedOrTruncatedArchiveIsNamedWithItsReasonAndTheRestConverts) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(user() / "ONE", "GOOD1", kSmall);
    makeArc(user() / "TWO", "GOOD2", kSmall);
    fs::path broken = makeArc(user() / "TWO", "BROKEN", kSmall);
    std::string bytes = readFile(broken);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    writeFile(broken, bytes);
    const fs::path cut = makeArc(user() / "THREE", "CUT", kSmall);
    writeFile(cut, readFile(cut).substr(0, 40));
    makeArc(user() / "THREE", "GOOD3", kSmall);

    testing_support::ProcessResult result = batch({"-j", "2", "U:\\ONE", "U:\\TWO", "U:\\THREE"});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    const std::vector<std::string> err = lines(result.err);
    EXPECT_TRUE(holds(err, "kavren: " + broken.string() + ": NOT converted - damaged, or encrypted with a password")) << result.err;
    EXPECT_TRUE(holds(err, "kavren: " + cut.string() + ": NOT converted - truncated")) << result.err;
    EXPECT_EQ(err.size(), 2u) << result.err;
    const std::vector<std::string> out = lines(result.out);
    EXPECT_EQ(summary(result), "3 archive(s) converted, 2 NOT converted, 0 skipped, in 3 directories");
    EXPECT_TRUE(inOrder(out, {summary(result), "NOT converted:"})) << result.out;
    EXPECT_TRUE(holds(out, "  " + broken.string() + ": damaged, or encrypted with a password")) << result.out;
    EXPECT_TRUE(holds(out, "  " + cut.string() + ": truncated")) << result.out;
    EXPECT_FALSE(fs::exists(user() / "TWO" / "BROKEN.DWC"));
    EXPECT_FALSE(fs::exists(user() / "THREE" / "CUT.DWC"));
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

    testing_support::ProcessResult result = batch({"-q", "--log", log.string(), "U:\\ONE", "U:\\TWO"});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(lines(result.err), std::vector<std::string>{"kavren: " + broken.string() + ": NOT converted - truncated"});
    const std::vector<std::string> out = lines(result.out);
    ASSERT_EQ(out.size(), 4u) << result.out;
    EXPECT_EQ(out[0], "1 archive(s) converted, 1 NOT converted, 0 skipped, in 2 directories");
    EXPECT_EQ(out[2], "NOT converted:");
    EXPECT_EQ(out[3], "  " + broken.string() + ": truncated");
    const std::string logged = readFile(log);
    EXPECT_TRUE(logged.starts_with("earlier\n")) << "the log was not appended to";
    EXPECT_EQ(logged.find('\r'), std::string::npos) << "the log has CR LF line ends";
    for (const std::string& line : {std::string("UNarcing GOOD\n"), std::string("COPYING GOOD.DWC to Original Subdirectory\n"),
                                    std::string("*** BROKEN NOT converted - UNarcing failed\n"),
                                    "Directory " + (user() / "TWO").string() + " as D:\n", broken.string() + ": NOT converted - truncated\n",
                                    (user() / "ONE" / "GOOD.ARC").string() + " -> GOOD.DWC: 2 member(s), "})
        EXPECT_NE(logged.find(line), std::string::npos) << line << logged;
    EXPECT_TRUE(logged.ends_with("NOT converted:\n  " + broken.string() + ": truncated\n")) << logged;
}

// A host error is told in the host's words, on standard error.
TEST_F(BatchRun, ALogThatCannotBeOpenedIsToldInTheHostsWords) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(user() / "ONE", "GOOD", kSmall);
    const testing_support::ProcessResult result = batch({"--log", (temp_.path() / "nosuch" / "x.log").string(), "U:\\ONE"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "kavren: cannot open the log " + (temp_.path() / "nosuch" / "x.log").string() + ": No such file or directory\n");
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_FALSE(fs::exists(user() / "ONE" / "GOOD.DWC"));
}

TEST_F(BatchRun, ABatchWhileAnotherRunHoldsTheHomeTouchesNothing) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(user() / "ONE", "GOOD", kSmall);
    std::optional<dos::HomeLock> held = dos::HomeLock::tryTake(home());
    ASSERT_TRUE(held);
    testing_support::ProcessResult result = batch({"U:\\ONE"});
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(result.err, "kavren: another kavren run is using this DOS home - try again when it ends\n");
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

    testing_support::ProcessResult full = batch({"-v", "U:\\ONE"});
    EXPECT_EQ(full.status, 2) << full.out << full.err;
    const std::vector<std::string> out = lines(full.out);
    EXPECT_TRUE(inOrder(out, {"OOPS - drive C: is full - make room there and try again", "    " + jobC.string()})) << full.out;
    EXPECT_EQ(full.out.find("Input past end of file"), std::string::npos) << full.out;
    const std::string one = (user() / "ONE").string();
    EXPECT_EQ(lines(full.err), (std::vector<std::string>{
                                   "kavren: " + one + ": NOT converted - drive C: is full - make room there and try again (" + jobC.string() + ")",
                                   "kavren: " + one + "/GOOD.ARC: NOT converted - its run could not start: drive C: is full - make room there and try again"}))
        << full.err;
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

    testing_support::ProcessResult result = batch({"-v", "U:\\ONE"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(inOrder(lines(result.out), {"Removed TEMP.$$$ of an earlier run that ended early, in C:\\",
                                "Removed 1 file(s) of an earlier run that ended early, in C:\\ABCD1234"}))
        << result.out;
    expectConverted(user() / "ONE" / "GOOD.DWC", kSmall);
    EXPECT_FALSE(fs::exists(jobC / "TEMP.$$$"));
}

}  // namespace
}  // namespace conversion_test
