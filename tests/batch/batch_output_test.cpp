// Where a batch writes and what it tells scripts, end to end with the real
// programs: -o DIR mirrors each tree under DIR from a source mounted
// read-only (a small tmpfs: only root may mount one), a diskette image given
// as a DIR stays as it was, what refuses an output is a usage error that
// does nothing, an output that cannot be made is said in the host's words;
// --json gives JSON Lines that Python's json module reads, hostile host
// names among them, with nothing else on standard output.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <regex>

#include "conversion/conversion_run.h"
#include "dos/fat/fat_peers.h"
#include "support/small_disk.h"

namespace conversion_test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

const Members kSmall{{"README.TXT", text(2500, 41)}, {"DATA.BIN", noise(700, 42)}};

// Every entry below a directory with its bytes and modification time.
std::map<std::string, std::string> snapshot(const fs::path& directory) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string name = fs::relative(entry.path(), directory).string();
        const std::string when = std::to_string(modified(entry.path()));
        entries[name] = (entry.is_directory() ? std::string("<dir>") : readFile(entry.path())) + "@" + when;
    }
    return entries;
}

std::vector<std::string> lines(const std::string& text) { return dosLines(text); }

bool holdsLine(const std::vector<std::string>& all, const std::string& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
}

// Each line of `jsonLines` as Python's json module reads it, written back
// as "type|arc_path bytes (os.fsencode, hex)|status|dwc_path bytes (hex)":
// text that is no UTF-8, or a line that does not parse, fails the run.
testing_support::ProcessResult pythonReads(const std::string& jsonLines) {
    static const char* program = R"(
import json, os, sys
for line in sys.stdin.buffer.read().decode("utf-8").split("\n")[:-1]:
    o = json.loads(line)
    path = lambda key: os.fsencode(o[key]).hex() if o.get(key) is not None else "null"
    print(o["type"], path("arc_path"), o.get("status", ""), path("dwc_path"), sep="|")
)";
    testing_support::ProcessOptions options;
    options.input = jsonLines;
    return testing_support::run({"/usr/bin/python3", "-c", program}, options);
}

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

class BatchOutputs : public ConversionRun {
protected:
    testing_support::ProcessResult batch(std::vector<std::string> arguments) {
        RunOptions run;
        run.arguments = std::move(arguments);
        run.workingDirectory = temp_.path();
        return kavren("", run);
    }

    fs::path source() const { return temp_.path() / "cdrom"; }
    fs::path dwcs() const { return temp_.path() / "dwcs"; }
};

// A collection on a read-only medium: -o mirrors its tree under the output
// directory by the DIR's own name, each DWC in the spelling it would have
// beside its ARC; the source and an image on it are byte for byte and time
// for time as they were; a second run with --skip-existing finds every DWC
// there.
TEST_F(BatchOutputs, MirrorAReadOnlyTreeUnderTheOutputAndOnlyReadIt) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    SKIP_WITHOUT_FAT_PEERS();
    testing_support::SmallDisk medium(source(), 4 * 1024 * 1024);
    if (!medium.mounted()) GTEST_SKIP() << "only root may mount a small disk";
    const fs::path bbs = source() / "bbs";
    makeArc(bbs, "GAMES", kSmall);
    arcNamed(bbs, "My Stuff.arc", kSmall);
    arcNamed(bbs / "1991" / "old", "news.arc", kSmall);
    fs::create_directories(bbs / "empty");
    fat_test::makeImage(source() / "disk1.img", fat_test::imageKind("fat12-360k"), "DISK1");
    fat_test::mcopyIn(source() / "disk1.img", makeArc(temp_.path() / "staged", "ONE", kSmall), "ONE.ARC");
    const auto before = snapshot(source());
    ASSERT_TRUE(medium.makeReadOnly());

    const testing_support::ProcessResult result =
        batch({"-r", "-o", "dwcs", (source() / "bbs").string(), (source() / "disk1.img").string()});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    const std::vector<std::string> out = lines(result.out);
    const std::string shown = bbs.string();
    const std::regex figures(R"(: 2 member\(s\), \d+ -> \d+ bytes \(\d+%\), \d+\.\d\d s)");
    const std::vector<std::pair<std::string, std::string>> named{
        {shown + "/GAMES.ARC", "dwcs/bbs/GAMES.DWC"},
        {shown + "/My Stuff.arc", "dwcs/bbs/My Stuff.dwc"},
        {shown + "/1991/old/news.arc", "dwcs/bbs/1991/old/news.dwc"},
        {source().string() + "/disk1.img::ONE.ARC", "dwcs/disk1/ONE.DWC"},
    };
    ASSERT_GE(out.size(), named.size()) << result.out;
    for (std::size_t i = 0; i < named.size(); ++i) {
        const std::string start = named[i].first + " -> " + named[i].second;
        EXPECT_TRUE(out[i].starts_with(start) && std::regex_match(out[i].substr(start.size()), figures)) << out[i];
        expectConverted(temp_.path() / named[i].second, kSmall);
    }
    EXPECT_EQ(out[named.size()], "4 archive(s) converted, 0 NOT converted, 0 skipped, in 3 directories");
    EXPECT_EQ(snapshot(source()), before) << "the source was written to";
    // Made for every directory with archives, and the directories above them.
    EXPECT_FALSE(fs::exists(dwcs() / "bbs" / "empty"));
    EXPECT_EQ(fs::directory_entry(dwcs() / "bbs").is_directory(), true);

    const testing_support::ProcessResult again =
        batch({"-r", "--skip-existing", "-o", "dwcs", (source() / "bbs").string(), (source() / "disk1.img").string()});
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_TRUE(holdsLine(lines(again.out), shown + "/My Stuff.arc -> dwcs/bbs/My Stuff.dwc: skipped, it already holds every member"))
        << again.out;
    EXPECT_TRUE(holdsLine(lines(again.out), "0 archive(s) converted, 0 NOT converted, 4 skipped, in 3 directories")) << again.out;

    // The dry run says where the DWCs would go, and that they are there.
    const testing_support::ProcessResult dry = batch({"-n", "-o", "dwcs", (source() / "bbs").string()});
    EXPECT_TRUE(holdsLine(lines(dry.out), shown + "/GAMES.ARC -> dwcs/bbs/GAMES.DWC: would replace the GAMES.DWC that is there"))
        << dry.out;
    EXPECT_EQ(snapshot(source()), before);

    // With -v, the transcript names the output's drive; the copy goes there.
    fs::remove(dwcs() / "disk1" / "ONE.DWC");
    const testing_support::ProcessResult verbose = batch({"-v", "-o", "dwcs", (source() / "disk1.img").string()});
    EXPECT_EQ(verbose.status, 0) << verbose.out << verbose.err;
    EXPECT_TRUE(inOrder(lines(verbose.out), {"Diskette image " + source().string() + "/disk1.img as A:, its DWCs into dwcs/disk1 as D:",
                                            "COPYING ONE.DWC to Output Subdirectory"}))
        << verbose.out;
    EXPECT_EQ(verbose.err.find("left as it was"), std::string::npos) << verbose.err;
    expectConverted(dwcs() / "disk1" / "ONE.DWC", kSmall);
    EXPECT_EQ(snapshot(source()), before);
}

// What refuses an output is a usage error, found before anything is done:
// no DWC is written, no output directory made.
TEST_F(BatchOutputs, AnOutputThatWouldMixWithWhatIsConvertedIsAUsageErrorAndNothingIsDone) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(temp_.path() / "bbs", "GAMES", kSmall);
    makeArc(temp_.path() / "bbs" / "sub", "SUB", kSmall);
    makeArc(temp_.path() / "old" / "bbs", "OLD", kSmall);
    writeFile(temp_.path() / "notes.txt", "a file");
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {"a file", {"-o", "notes.txt", "bbs"}, "kavren: notes.txt: cannot be the output directory: Not a directory"},
        {"below a file", {"-o", "notes.txt/dwcs", "bbs"}, "kavren: notes.txt/dwcs: cannot be the output directory: Not a directory"},
        {"inside the tree -r walks", {"-r", "-o", "bbs/sub/dwcs", "bbs"},
         "kavren: bbs/sub/dwcs: the output directory lies inside a tree that -r converts - give one outside it"},
        {"the tree -r walks itself", {"-r", "-o", "bbs", "bbs"},
         "kavren: bbs: the output directory lies inside a tree that -r converts - give one outside it"},
        {"a directory converted", {"-o", ".", "bbs"},
         "kavren: bbs: the DWCs of bbs would go into a directory this batch converts - give another output directory"},
        {"two trees of one name", {"-o", "dwcs", "bbs", "old/bbs"},
         "kavren: dwcs/bbs: the DWCs of both bbs and old/bbs would go there - convert them in two batches"},
    };
    const auto before = snapshot(temp_.path() / "bbs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testing_support::ProcessResult result = batch(c.arguments);
        EXPECT_EQ(result.status, 2) << result.out << result.err;
        EXPECT_EQ(lines(result.err).front(), c.error) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_FALSE(fs::exists(temp_.path() / "dwcs"));
        EXPECT_FALSE(fs::exists(temp_.path() / "bbs" / "GAMES.DWC"));
        EXPECT_FALSE(fs::exists(temp_.path() / "bbs" / "sub" / "dwcs"));
    }
    EXPECT_EQ(snapshot(temp_.path() / "bbs"), before);
    // Without -r, a directory inside the DIR is an output like any other.
    const testing_support::ProcessResult inside = batch({"-o", "bbs/dwcs", "bbs"});
    EXPECT_EQ(inside.status, 0) << inside.out << inside.err;
    expectConverted(temp_.path() / "bbs" / "dwcs" / "bbs" / "GAMES.DWC", kSmall);
}

// An output directory that cannot be made (on a read-only medium) is said
// in the host's words, and nothing is converted.
TEST_F(BatchOutputs, AnOutputThatCannotBeMadeIsToldInTheHostsWords) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    makeArc(temp_.path() / "bbs", "GAMES", kSmall);
    testing_support::SmallDisk medium(temp_.path() / "ro", 512 * 1024);
    if (!medium.mounted() || !medium.makeReadOnly()) GTEST_SKIP() << "only root may mount a small disk";
    const testing_support::ProcessResult result = batch({"-o", "ro/dwcs", "bbs"});
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_EQ(result.err, "kavren: cannot make the output directory ro/dwcs: Read-only file system\n");
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_FALSE(fs::exists(temp_.path() / "bbs" / "GAMES.DWC"));
}

// --json: every archive an object, then the summary; Python reads each
// line, and gives back the bytes of every host name, however hostile.
TEST_F(BatchOutputs, JsonLinesNameEveryArchiveByItsBytesAndNothingElseIsOnStandardOutput) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
    const fs::path bbs = temp_.path() / "bbs";
    const std::string hostile = std::string("tab\there \"quoted\" back\\slash \x01\x7f caf\xe9 \x8eRGER \xc3\x84.arc");
    arcNamed(bbs, hostile, kSmall);
    arcNamed(bbs, "My Stuff.arc", kSmall);
    writeFile(bbs / "broken.arc", readFile(makeArc(temp_.path() / "staged", "CUT", kSmall)).substr(0, 40));
    fs::create_directories(bbs / ".stash");
    arcNamed(bbs / ".stash", "HIDDEN.ARC", kSmall);

    const std::string hostileDwc = hostile.substr(0, hostile.size() - 4) + ".dwc";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> parsed;  // as pythonReads() writes each line back
    } cases[] = {
        {"a dry run", {"--json", "-n", "-r", "-o", "dwcs", "bbs"},
         {"archive|" + hex("bbs/broken.arc") + "|would_be_converted|" + hex("dwcs/bbs/broken.dwc"),
          "archive|" + hex("bbs/My Stuff.arc") + "|would_be_converted|" + hex("dwcs/bbs/My Stuff.dwc"),
          "archive|" + hex("bbs/" + hostile) + "|would_be_converted|" + hex("dwcs/bbs/" + hostileDwc), "summary|null||null"}},
        {"a run", {"--json", "-r", "-o", "dwcs", "bbs"},
         {"archive|" + hex("bbs/broken.arc") + "|not_converted|null",
          "archive|" + hex("bbs/My Stuff.arc") + "|converted|" + hex("dwcs/bbs/My Stuff.dwc"),
          "archive|" + hex("bbs/" + hostile) + "|converted|" + hex("dwcs/bbs/" + hostileDwc), "summary|null||null"}},
        {"a run beside the ARCs, with -v", {"--json", "-v", "-r", "bbs"},
         {"archive|" + hex("bbs/broken.arc") + "|not_converted|null",
          "archive|" + hex("bbs/My Stuff.arc") + "|converted|" + hex("bbs/My Stuff.dwc"),
          "archive|" + hex("bbs/" + hostile) + "|converted|" + hex("bbs/" + hostileDwc), "summary|null||null"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testing_support::ProcessResult result = batch(c.arguments);
        EXPECT_EQ(result.status, 1) << result.out << result.err;  // the hidden directory, and the broken ARC
        const testing_support::ProcessResult parsed = pythonReads(result.out);
        EXPECT_EQ(parsed.status, 0) << parsed.err << result.out;
        EXPECT_EQ(lines(parsed.out), c.parsed) << result.out;
        // Standard output is JSON alone; what was not done is still on standard error.
        for (const std::string& line : lines(result.out)) EXPECT_TRUE(line.starts_with("{\"type\":")) << line;
        EXPECT_NE(result.err.find("kavren: bbs/.stash: NOT converted - a hidden directory"), std::string::npos) << result.err;
        if (c.arguments[1] == "-v") {
            EXPECT_NE(result.err.find("UNarcing "), std::string::npos) << "-v's transcript on stderr";
        }
    }
    expectConverted(dwcs() / "bbs" / hostileDwc, kSmall);
    expectConverted(bbs / hostileDwc, kSmall);

    // The summary object counts what the summary lines count.
    const testing_support::ProcessResult run = batch({"--json", "--skip-existing", "-r", "-o", "dwcs", "bbs"});
    const std::string last = lines(run.out).back();
    EXPECT_TRUE(last.starts_with(R"({"type":"summary","dry_run":false,"interrupted":false,"converted":0,"not_converted":2,)"
                                 R"("skipped":2,"directories":1,)"))
        << last;
    EXPECT_NE(last.find(R"j("passed_over":[{"path":"bbs/.stash","reason":"a hidden directory (its name begins with a dot), )j"
                        R"j(which DOS does not list; it holds 1 ARC archive(s)","archives":1}])j"),
              std::string::npos)
        << last;
}

}  // namespace
}  // namespace conversion_test
