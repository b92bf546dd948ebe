// A batch over a tree of a user's old archives, as the user sees it, end to
// end with the real programs: long names, a blank, lower case, a directory
// deeper than DOS keeps paths, a dot archive and a dot directory, links out
// of the tree and within it, a DWC of the user's in the way, a damaged and a
// truncated ARC, a diskette image inside the tree, an unreadable directory.
// Every archive is named by host path as the DIR was given, in the user's
// spelling; everything not converted is named with its reason; the dry run
// agrees line by line with the run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "conversion/conversion_run.h"
#include "dos/dos_name.h"
#include "dos/fat/fat_peers.h"

namespace conversion_test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

const Members kPlain{{"README.TXT", text(3000, 31)}, {"DATA.BIN", noise(800, 32)}};
const Members kLowerMember{{"coreutil.txt", text(2500, 33)}, {"README.TXT", text(700, 34)}};
const std::string kUsersDwc = "the user's own file, not made from old.arc";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> split;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        split.push_back(text.substr(start, end - start));
    return split;
}

std::vector<std::string> planned(const testing_support::ProcessResult& dry) { return lines(dry.out); }

// Eight levels of eight characters: a DOS path of 74 characters, more than DOS keeps.
std::string longDosPath() {
    std::string path = "U:";
    for (int level = 0; level < 8; ++level) path += "\\LEVEL" + std::to_string(100 + level);
    return path;
}

bool holds(const std::vector<std::string>& all, const std::string& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
}

bool holdsStart(const std::vector<std::string>& all, const std::string& start) {
    return std::any_of(all.begin(), all.end(), [&](const std::string& line) { return line.starts_with(start); });
}

// The archive each line of the batch names, in the order of the lines: the
// text before " -> " or ": ", of the lines that begin with `prefix`.
std::vector<std::string> namedArchives(const std::vector<std::string>& all, const std::string& prefix) {
    std::vector<std::string> named;
    for (const std::string& line : all) {
        if (!line.starts_with(prefix) || (line.find(".arc") == std::string::npos && line.find(".ARC") == std::string::npos)) continue;
        const std::size_t arrow = line.find(" -> ");
        named.push_back(line.substr(0, arrow != std::string::npos ? arrow : line.find(": ")));
    }
    return named;
}

class BatchTree : public ConversionRun {
protected:
    fs::path bbs() const { return user() / "bbs"; }

    // The tree, under U:\BBS.
    void makeTree() {
        arcNamed(bbs(), "a_very_long_archive_name.arc", kPlain);
        arcNamed(bbs(), "My Stuff.arc", kPlain);
        arcNamed(bbs(), "games.arc", kLowerMember);
        arcNamed(bbs(), "old.arc", kPlain);
        writeFile(bbs() / "old.dwc", kUsersDwc);
        const fs::path broken = arcNamed(bbs(), "broken.arc", kPlain);
        std::string bytes = readFile(broken);
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
        writeFile(broken, bytes);
        const fs::path cut = arcNamed(bbs(), "short.arc", kPlain);
        writeFile(cut, readFile(cut).substr(0, 60));
        arcNamed(bbs(), ".secret.arc", kPlain);
        arcNamed(bbs() / ".stash", "HIDDEN.ARC", kPlain);
        arcNamed(temp_.path() / "outside", "OUT.ARC", kPlain);
        fs::create_directory_symlink(temp_.path() / "outside", bbs() / "elsewhere");
        // Ten levels of ten characters: a DOS path far longer than DOS keeps.
        fs::path deep = bbs();
        for (int level = 0; level < 10; ++level) deep /= "level_" + std::to_string(1000 + level);
        arcNamed(deep, "DEEP.ARC", kPlain);
        deep_ = deep;
        fs::create_directory_symlink(deep, bbs() / "again");
        fat_test::makeImage(bbs() / "floppy.img", fat_test::imageKind("fat12-360k"), "FLOPPY");
        fat_test::mcopyIn(bbs() / "floppy.img", makeArc(temp_.path() / "staged", "ONE", kPlain), "ONE.ARC");
    }

    // kavren from the user's directory, the tree given as "bbs".
    testing_support::ProcessResult batch(std::vector<std::string> arguments) {
        RunOptions run;
        run.arguments = std::move(arguments);
        run.arguments.push_back("bbs");
        run.workingDirectory = user();
        return kavren("", run);
    }

    std::string deepShown() const { return "bbs/" + fs::relative(deep_, bbs()).string(); }

    fs::path deep_;
};

TEST_F(BatchTree, ConvertsAsTheUserSeesItAndNamesEverythingItDoesNot) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    SKIP_WITHOUT_FAT_PEERS();
    makeTree();
    const std::string image = readFile(bbs() / "floppy.img");
    const fs::path dryLog = temp_.path() / "dry.log", runLog = temp_.path() / "run.log";

    const testing_support::ProcessResult dry = batch({"-r", "-n", "--skip-existing", "--log", dryLog.string()});
    EXPECT_EQ(dry.status, 1) << dry.out << dry.err;
    const testing_support::ProcessResult run = batch({"-r", "--skip-existing", "--log", runLog.string()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;

    // LF line ends, what was done on standard output, what was not on standard error.
    for (const std::string* text : {&dry.out, &dry.err, &run.out, &run.err}) EXPECT_EQ(text->find('\r'), std::string::npos) << *text;
    const std::vector<std::string> out = lines(run.out), err = lines(run.err);
    const std::string sizes = R"(: 2 member\(s\), \d+ -> \d+ bytes \(\d+%\), \d+\.\d\d s)";
    for (const char* converted : {"bbs/a_very_long_archive_name.arc -> a_very_long_archive_name.dwc", "bbs/games.arc -> games.dwc",
                                  "bbs/My Stuff.arc -> My Stuff.dwc"}) {
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const std::string& line) {
            return std::regex_match(line, std::regex(std::regex_replace(converted, std::regex(R"([.])"), R"(\.)") + sizes));
        })) << converted << " in\n" << run.out;
    }
    EXPECT_TRUE(holdsStart(out, deepShown() + "/DEEP.ARC -> DEEP.DWC: 2 member(s), ")) << run.out;
    EXPECT_TRUE(holds(planned(dry), deepShown() + "/DEEP.ARC -> DEEP.DWC: would be converted")) << dry.out;
    EXPECT_TRUE(holds(out, "bbs/again: a symbolic link to a directory, not followed (that directory is walked where it lies)"))
        << run.out;
    const std::vector<std::string> failures{
        "kavren: bbs/broken.arc: NOT converted - damaged, or encrypted with a password",
        "kavren: bbs/old.arc: NOT converted - old.dwc is in the way, and was left as it is (the DWC cannot be read: not a DWC archive",
        "kavren: bbs/short.arc: NOT converted - truncated",
        "kavren: bbs/.secret.arc: NOT converted - a hidden file (its name begins with a dot), which DOS does not list",
        "kavren: bbs/.stash: NOT converted - a hidden directory (its name begins with a dot), which DOS does not list; it holds 1 ARC archive(s)",
        "kavren: bbs/floppy.img: NOT converted - a diskette image, not opened by -r: give it as a DIR to convert its 1 ARC archive(s)",
        "kavren: bbs/elsewhere: NOT converted - a symbolic link to a directory, not followed; what it leads to holds 1 ARC archive(s)",
    };
    for (const std::string& failure : failures) EXPECT_TRUE(holdsStart(err, failure)) << failure << " in\n" << run.err;
    EXPECT_EQ(err.size(), failures.size()) << run.err;

    // The summary: the counts, the bytes, and everything not converted.
    const auto summary = std::find(out.begin(), out.end(), "4 archive(s) converted, 7 NOT converted, 0 skipped, in 2 directories");
    ASSERT_NE(summary, out.end()) << run.out;
    ASSERT_GE(out.end() - summary, 10);
    EXPECT_TRUE(std::regex_match(summary[1], std::regex(R"(\d+ bytes of ARC became \d+ bytes of DWC \(\d+%\); \d DWC\(s\) larger than their ARC)")))
        << summary[1];
    EXPECT_EQ(summary[2], "NOT converted:");
    const std::vector<std::string> listed(summary + 3, out.end());
    EXPECT_EQ(listed.size(), failures.size()) << run.out;
    for (const std::string& failure : failures) {
        const std::string entry = "  " + failure.substr(8, failure.find(": NOT converted - ") - 8) + ": " +
                                  failure.substr(failure.find(" - ") + 3);
        EXPECT_TRUE(holdsStart(listed, entry)) << entry << " in\n" << run.out;
    }

    // What is on disk: each DWC in its ARC's spelling, with the members'
    // own; the user's DWC, the image and what lies outside untouched.
    expectConverted(bbs() / "a_very_long_archive_name.dwc", kPlain);
    expectConverted(bbs() / "My Stuff.dwc", kPlain);
    expectConverted(bbs() / "games.dwc", kLowerMember);
    // kavren-dwc, started from a host shell, reaches only what DOS paths reach: the deep DWC is read from a copy.
    fs::copy_file(deep_ / "DEEP.DWC", temp_.path() / "DEEP.DWC");
    expectConverted(temp_.path() / "DEEP.DWC", kPlain);
    EXPECT_EQ(readFile(bbs() / "old.dwc"), kUsersDwc);
    for (const char* none : {"broken.dwc", "BROKEN.DWC", "short.dwc", "SHORT.DWC", ".secret.dwc", ".stash/HIDDEN.DWC"})
        EXPECT_FALSE(fs::exists(bbs() / none)) << none;
    EXPECT_FALSE(fs::exists(temp_.path() / "outside" / "OUT.DWC"));
    EXPECT_EQ(readFile(bbs() / "floppy.img"), image);
    // The interpreter's DIR reads the new names back as the aliases of their ARCs.
    const testing_support::ProcessResult dir =
        testing_support::run({testing_support::program("kavren-command").string(), "/C", "DIR U:\\BBS"});
    const std::vector<std::string> listing = dosLines(dir.out);
    for (const char* alias : {"A_VE~BBL DWC", "MY_S~PLG DWC", "GAMES    DWC"}) EXPECT_TRUE(holdsStart(listing, alias)) << alias << dir.out;

    // The dry run said the same of the same archives, in the same order.
    const std::vector<std::string> plannedLines = lines(dry.out), plannedFailures = lines(dry.err);
    for (const char* line : {"bbs/a_very_long_archive_name.arc -> a_very_long_archive_name.dwc: would be converted",
                             "bbs/broken.arc -> broken.dwc: would be converted", "bbs/games.arc -> games.dwc: would be converted",
                             "bbs/My Stuff.arc -> My Stuff.dwc: would be converted", "bbs/short.arc -> short.dwc: would be converted",
                             "Dry run: 6 archive(s) would be converted, 5 NOT, 0 skipped, in 2 directories - nothing changed"})
        EXPECT_TRUE(holds(plannedLines, line)) << line << " in\n" << dry.out;
    EXPECT_TRUE(holdsStart(plannedFailures, "kavren: bbs/old.arc: would NOT be converted - old.dwc is in the way, and would be left as it is"))
        << dry.err;
    EXPECT_EQ(namedArchives(lines(readFile(dryLog)), "bbs/"), namedArchives(lines(readFile(runLog)), "bbs/"));
    EXPECT_EQ(namedArchives(lines(readFile(runLog)), "bbs/").size(), 8u) << readFile(runLog);

    // Without --skip-existing, converting replaces: the dry run says so, and the run's line too.
    fs::remove(bbs() / "games.dwc");
    const testing_support::ProcessResult again = batch({"-r", "-n"});
    EXPECT_TRUE(holds(lines(again.out), "bbs/old.arc -> old.dwc: would replace the old.dwc that is there")) << again.out;
    EXPECT_TRUE(holds(lines(again.out), "bbs/games.arc -> games.dwc: would be converted")) << again.out;
    const testing_support::ProcessResult replaced = batch({"-r"});
    const std::vector<std::string> replacedLines = lines(replaced.out);
    EXPECT_TRUE(std::any_of(replacedLines.begin(), replacedLines.end(), [](const std::string& line) {
        return line.starts_with("bbs/old.arc -> old.dwc: 2 member(s), ") && line.ends_with(", replaced the old.dwc that was there");
    })) << replaced.out;
    EXPECT_TRUE(std::any_of(replacedLines.begin(), replacedLines.end(), [](const std::string& line) {
        return line.starts_with("bbs/games.arc -> games.dwc: 2 member(s), ") && !line.ends_with("that was there");
    })) << replaced.out;
    expectConverted(bbs() / "old.dwc", kPlain);
}

// A directory that cannot be read is named in the host's words, counts as
// not converted, and the rest of the tree converts. Root reads any
// directory: the batch then runs without that power.
TEST_F(BatchTree, AnUnreadableDirectoryIsNamedInTheHostsWords) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    arcNamed(bbs(), "top.arc", kPlain);
    arcNamed(bbs() / "locked", "INSIDE.ARC", kPlain);
    fs::permissions(bbs() / "locked", fs::perms::none);
    RunOptions run;
    run.arguments = {"-r", "bbs"};
    run.workingDirectory = user();
    if (geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "root reads any directory, and setpriv is not there to stop that";
        run.shellSetup = "exec /usr/bin/setpriv --bounding-set=-dac_override,-dac_read_search \"$0\" \"$@\"";
    }
    const testing_support::ProcessResult result = kavren("", run);
    fs::permissions(bbs() / "locked", fs::perms::owner_all);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(lines(result.err), std::vector<std::string>{"kavren: bbs/locked: NOT converted - cannot be read: Permission denied"})
        << result.err;
    EXPECT_TRUE(holds(lines(result.out), "  bbs/locked: cannot be read: Permission denied")) << result.out;
    expectConverted(bbs() / "top.dwc", kPlain);
    EXPECT_FALSE(fs::exists(bbs() / "locked" / "INSIDE.DWC"));
}

// A DIR that names no directory or diskette image is a usage error, and
// nothing is done, not for the other DIRs either.
TEST_F(BatchTree, ADirThatIsNoDirectoryOrImageIsAUsageErrorAndNothingIsDone) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    arcNamed(bbs(), "top.arc", kPlain);
    writeFile(user() / "notes.txt", "no image");
    const struct {
        const char* what;
        std::string dir;
        std::string error;
    } cases[] = {
        {"missing", "nosuch", "kavren: nosuch: no such directory or diskette image"},
        {"a file", "notes.txt", "kavren: notes.txt: neither a directory nor a diskette image: no FAT12 or FAT16 image"},
        {"a DOS path that is none", "U:\\NOSUCH", "kavren: U:\\NOSUCH: no such directory"},
        {"a DOS path longer than DOS allows", longDosPath(),
         "kavren: " + longDosPath() + ": a DOS path longer than DOS allows - give the host path of that directory"},
        {"a DOS path that is not plain", "U:\\A B", "kavren: U:\\A B: not a plain DOS path"},
        {"a missing drive", "Q:\\ARCS", "kavren: Q:\\ARCS: no such drive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions run;
        run.arguments = {"bbs", c.dir};
        run.workingDirectory = user();
        const testing_support::ProcessResult result = kavren("", run);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_EQ(lines(result.err).size(), 2u) << result.err;
        EXPECT_TRUE(result.err.starts_with(c.error)) << result.err;
        EXPECT_TRUE(lines(result.err).back().starts_with("Try 'kavren --help'")) << result.err;
        EXPECT_FALSE(fs::exists(bbs() / "top.dwc"));
        EXPECT_FALSE(fs::exists(home() / "jobs")) << "a job was started";
    }
}

}  // namespace
}  // namespace conversion_test
