// kavren's command line read in process, and the report a batch job hands
// its batch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/job_report.h"
#include "batch/kavren_arguments.h"

namespace {

using batch::KavrenArguments;
using Action = KavrenArguments::Action;
using Words = std::vector<std::string>;

TEST(KavrenArguments, BatchOptionsInEveryForm) {
    // Covers three flags in one word, a number attached to its letter, and long options with the
    // value after "=" or in the next word. The "--" ends the options: without it "-odd" would read
    // as -o with the value "dd".
    const KavrenArguments all = batch::parseArguments(
        {"-rnq", "--skip-existing", "-j4", "--log=run.log", "--drive", "a:=/media/floppy", "DIR ONE", "--", "-odd"});
    // Asserted before the fields are looked at, since they say little after a usage error; the
    // parser's message is printed to show which word it refused.
    ASSERT_EQ(all.action, Action::run) << all.error;
    EXPECT_TRUE(all.batch.recursive && all.batch.dryRun && all.batch.quiet && all.batch.skipExisting);
    EXPECT_EQ(all.batch.jobs, 4u);
    EXPECT_EQ(all.batch.logFile, "run.log");
    ASSERT_EQ(all.drives.size(), 1u);
    // The letter was given as a small "a" and is expected as a capital.
    EXPECT_EQ(all.drives[0].letter, 'A');
    EXPECT_EQ(all.drives[0].hostDirectory, "/media/floppy");
    EXPECT_EQ(all.batch.directories, (Words{"DIR ONE", "-odd"}));

    // The same switches spelled out, with values as separate words. "A:" stands where a DIR goes
    // and has to pass as one, although it looks like a drive.
    const KavrenArguments spelled = batch::parseArguments({"--recursive", "--dry-run", "--quiet", "--jobs", "12", "--log", "x", "A:"});
    ASSERT_EQ(spelled.action, Action::run) << spelled.error;
    EXPECT_TRUE(spelled.batch.recursive && spelled.batch.dryRun && spelled.batch.quiet);
    EXPECT_EQ(spelled.batch.jobs, 12u);
    EXPECT_FALSE(spelled.batch.verbose);

    // The -v may stand alone or behind another letter. It is kept apart from the calls above
    // because those ask for quiet, and the two together are a usage error.
    for (const Words& words : {Words{"-v", "DIR"}, Words{"--verbose", "DIR"}, Words{"-rv", "DIR"}}) {
        const KavrenArguments verbose = batch::parseArguments(words);
        ASSERT_EQ(verbose.action, Action::run) << verbose.error;
        EXPECT_TRUE(verbose.batch.verbose) << words.front();
    }

    // Four spellings of one request. "--js" and "--out" are shortened names, accepted because each
    // fits a single option.
    for (const Words& words : {Words{"-o", "dwcs", "--json", "DIR"}, Words{"-odwcs", "--js", "DIR"}, Words{"--output=dwcs", "--json", "DIR"},
                               Words{"--out", "dwcs", "--json", "DIR"}}) {
        const KavrenArguments output = batch::parseArguments(words);
        ASSERT_EQ(output.action, Action::run) << output.error;
        EXPECT_EQ(output.batch.output, "dwcs") << words.front();
        EXPECT_TRUE(output.batch.json) << words.front();
        EXPECT_EQ(output.batch.directories, Words{"DIR"});
    }
    // The output is tested as a condition, so a command line without -o has to leave it unset.
    EXPECT_FALSE(spelled.batch.output || spelled.batch.json);

    // The value itself holds a "=", so the option's name has to end at the first one:
    // "--drive=B:=disk" gives the value "B:=disk". Unlike -r or --log, --drive needs no DIR, and a
    // command line without one is still a run.
    const KavrenArguments interactive = batch::parseArguments({"--drive=B:=disk"});
    EXPECT_EQ(interactive.action, Action::run);
    EXPECT_TRUE(interactive.batch.directories.empty());
}

TEST(KavrenArguments, HelpVersionAndUsageErrors) {
    // The error is compared as a whole, so rewording a message in the parser means changing it
    // here too. Rows for help, version and run expect an empty one. For the number of jobs, 0 and
    // 65 lie just outside the range 1 to 64.
    const struct {
        Words words;
        Action action;
        const char* error;
    } cases[] = {
        {{"-h"}, Action::help, ""},
        {{"--help"}, Action::help, ""},
        {{"DIR", "--help"}, Action::help, ""},
        {{"--version"}, Action::version, ""},
        {{"--bogus"}, Action::usageError, "unrecognized option '--bogus'"},
        {{"-x", "DIR"}, Action::usageError, "invalid option -- 'x'"},
        {{"-rx", "DIR"}, Action::usageError, "invalid option -- 'x'"},
        {{"-j"}, Action::usageError, "option requires an argument -- 'j'"},
        {{"--log"}, Action::usageError, "option '--log' requires an argument"},
        {{"--log=", "DIR"}, Action::usageError, "option '--log' needs a file name"},
        {{"-j", "0", "DIR"}, Action::usageError, "invalid number of jobs '0' (1 to 64)"},
        {{"-j", "65", "DIR"}, Action::usageError, "invalid number of jobs '65' (1 to 64)"},
        {{"--jobs=two", "DIR"}, Action::usageError, "invalid number of jobs 'two' (1 to 64)"},
        {{"--drive", "Q"}, Action::usageError, "invalid drive 'Q' (give X:=DIR)"},
        {{"--drive", "1:=/tmp"}, Action::usageError, "invalid drive '1:=/tmp' (give X:=DIR)"},
        {{"--quiet=yes", "DIR"}, Action::usageError, "option '--quiet' doesn't allow an argument"},
        {{"-r"}, Action::usageError, "the batch options need at least one DIR"},
        {{"--log", "x"}, Action::usageError, "the batch options need at least one DIR"},
        {{"-v"}, Action::usageError, "the batch options need at least one DIR"},
        {{"-o", "dwcs"}, Action::usageError, "the batch options need at least one DIR"},
        {{"--json"}, Action::usageError, "the batch options need at least one DIR"},
        {{"-o"}, Action::usageError, "option requires an argument -- 'o'"},
        {{"--output=", "DIR"}, Action::usageError, "option '--output' needs a directory"},
        {{"--json=yes", "DIR"}, Action::usageError, "option '--json' doesn't allow an argument"},
        {{"-qv", "DIR"}, Action::usageError, "options '--quiet' and '--verbose' exclude each other"},
        // What a batch starts its jobs with is no option of a user's.
        {{"--batch-job", "A:"}, Action::usageError, "unrecognized option '--batch-job'"},
        // Prefixes that name one option, and those that name two.
        {{"--recur", "--dry", "--skip", "DIR"}, Action::run, ""},
        {{"--d", "DIR"}, Action::usageError, "option '--d' is ambiguous; possibilities: '--drive' '--dry-run'"},
        {{"--he"}, Action::help, ""},
        {{"--vers"}, Action::version, ""},
    };
    for (const auto& c : cases) {
        // Labels a failure with the row's first word, so a row must have at least one; front() on
        // an empty vector is undefined.
        SCOPED_TRACE(c.words.front());
        const KavrenArguments parsed = batch::parseArguments(c.words);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Every field of every record arrives as sent, host names holding tabs,
// line ends and backslashes too.
TEST(JobReport, TravelsAtTheEndOfTheJobsOutputAndIsTakenOff) {
    // The status is not set here, so the comparison below also checks that the default one arrives
    // unchanged.
    batch::ArchiveRecord converted;
    converted.arcName = "My Stuff.arc";
    converted.dwcName = "My Stuff.dwc";
    converted.members = 3;
    // Above 2147483647, so a signed 32-bit number anywhere on the way would spoil it.
    converted.arcBytes = 4000000000ULL;
    converted.dwcBytes = 41;
    // Exact in binary, so a difference after the trip comes from how the number is written or
    // read.
    converted.seconds = 1.25;
    converted.replaced = true;
    batch::ArchiveRecord odd;
    // Holds a tab, a line feed, a backslash and a carriage return. The backslash stands before a
    // "d", so an encoding that uses backslashes as escapes must escape this one too.
    odd.arcName = "a\tb\nc\\d\r.arc";
    // A backslash with nothing after it, which would swallow whatever follows the field if it were
    // sent bare.
    odd.dwcName = "\\";
    odd.status = batch::ArchiveStatus::inTheWay;
    odd.reason = "x.dwc is in the way\t(member\nA)";
    // Names and reason stay empty, so empty fields must keep their places instead of being
    // dropped.
    batch::ArchiveRecord interrupted;
    interrupted.status = batch::ArchiveStatus::interrupted;
    const batch::JobReport sent{1, true, true, {converted, odd, interrupted},
                                {"OOPS - drive C: is full - make room there and try again", "    /home/ann/jobs/1/drive_c"}};
    const std::string transcript = "Processing complete for `A:' Subdirectory or Diskette!\r\n";
    std::string output = transcript + batch::encodeJobReport(sent);
    // The report is cut off the string passed in, which is why output is not const. What remains
    // must be the transcript to the byte, with its closing line end.
    const std::optional<batch::JobReport> received = batch::takeJobReport(output);
    ASSERT_TRUE(received);
    EXPECT_EQ(output, transcript);
    EXPECT_EQ(received->status, 1);
    EXPECT_TRUE(received->listed);
    EXPECT_TRUE(received->imagesLeftAsTheyWere);
    EXPECT_EQ(received->notices, sent.notices);
    // Asserted, since the loop below indexes three records and would read past the end of a
    // shorter list.
    ASSERT_EQ(received->archives.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const batch::ArchiveRecord& got = received->archives[i];
        const batch::ArchiveRecord& want = sent.archives[i];
        EXPECT_EQ(got.arcName, want.arcName);
        EXPECT_EQ(got.dwcName, want.dwcName);
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.reason, want.reason);
        EXPECT_EQ(got.members, want.members);
        EXPECT_EQ(got.arcBytes, want.arcBytes);
        EXPECT_EQ(got.dwcBytes, want.dwcBytes);
        EXPECT_DOUBLE_EQ(got.seconds, want.seconds);
        EXPECT_EQ(got.replaced, want.replaced);
    }

    // What it did not get to travels apart from what it ran.
    batch::JobReport stopped{130, true, false, {converted}, {}, {interrupted, odd}};
    // Nothing stands before the report this time, so it has to be found at the very start of the
    // output as well.
    std::string stoppedOutput = batch::encodeJobReport(stopped);
    const std::optional<batch::JobReport> stoppedReceived = batch::takeJobReport(stoppedOutput);
    ASSERT_TRUE(stoppedReceived);
    ASSERT_EQ(stoppedReceived->archives.size(), 1u);
    EXPECT_EQ(stoppedReceived->archives[0].arcName, converted.arcName);
    // The unreached records are expected in the order they were sent, with the awkward name and
    // reason of the second intact.
    ASSERT_EQ(stoppedReceived->unreached.size(), 2u);
    EXPECT_EQ(stoppedReceived->unreached[0].status, batch::ArchiveStatus::interrupted);
    EXPECT_EQ(stoppedReceived->unreached[1].arcName, odd.arcName);
    EXPECT_EQ(stoppedReceived->unreached[1].reason, odd.reason);

    std::string killed = "UNarcing FOO\r\n";  // a job that ended before it could report
    // No report gives an empty result, and the output stays untouched, so what the job printed
    // before it ended is not lost.
    EXPECT_FALSE(batch::takeJobReport(killed));
    EXPECT_EQ(killed, "UNarcing FOO\r\n");
}

}  // namespace
