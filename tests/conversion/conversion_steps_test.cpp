// The run's step logic in process, against fake services: which step fails
// against the command lines issued, the lines printed and the work
// directory emptied; a given target, skipping what is converted already,
// Ctrl-C in the batch form, and the refusals before the first command.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "conversion/archive_converter.h"
#include "conversion/conversion.h"
#include "fake_services.h"
#include "services/failure_report.h"

namespace conversion_test {
namespace {

using Lines = std::vector<std::string>;

// Two archives: FOO, whose step may fail, then BAR, which must convert from
// a clean work directory whatever happened to FOO.
class ConversionSteps : public ::testing::Test {
protected:
    // The typed answer names the directory the fake archives live in, so a run with default
    // settings gets its target from the prompt. Tests that pass a target leave this answer unread
    // or clear it.
    void SetUp() override {
        fake.addArchive("FOO", {"A.TXT", "B.TXT"});
        fake.addArchive("BAR", {"C.TXT"});
        fake.typed = {"A:\\ARCS"};
    }

    // A new fake and record, for the next case of a table.
    void startAfresh() {
        // The test framework calls SetUp once per test, not once per table row, so the archives
        // and the typed answer have to be put back by hand. Replacing the record as well keeps
        // counts and notices of one case out of the next. Anything a case arranges on the fake
        // must come after this call, or it is lost.
        fake = FakeServices{};
        state = {};
        SetUp();
    }

    // Each call works on the fixture's own fake and record, so a test can inspect both afterwards,
    // whatever status came back. With no argument the target is asked for at the prompt.
    int run(const conversion::RunSettings& settings = {}) {
        return conversion::runConversion(fake, settings, state);
    }

    // The commands issued from the first one of archive `base` on.
    Lines commandsFrom(const std::string& base) const {
        // The match is on the whole unpack command, which is the first command of an archive. If
        // that archive was never started, the search ends at the end of the list and the result is
        // empty.
        auto first = std::find(fake.commands.begin(), fake.commands.end(), "PKunpak A:\\ARCS\\" + base);
        return {first, fake.commands.end()};
    }

    FakeServices fake;
    conversion::ConversionState state;
};

// Unpack, pack, test and copy, in that order. The verify step issues no command of its own: it
// comes after the third and before the fourth, so a verify failure leaves three commands, just as
// a test failure does.
const Lines kFooSteps{"PKunpak A:\\ARCS\\FOO", "DWC -M= FOO *.*", "DWC -T FOO", "COPY *.dwc A:\\ARCS\\"};
const Lines kBarSteps{"PKunpak A:\\ARCS\\BAR", "DWC -M= BAR *.*", "DWC -T BAR", "COPY *.dwc A:\\ARCS\\"};
// The order matters: DOS does not remove a directory that is current, so drive C goes back to its
// root first, then the run returns to its starting drive, and only then is the work directory
// removed.
const Lines kRestore{"CD C:\\", "U:", "RD C:\\ABCD1234"};

Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The count must not exceed the number of lines, as nothing checks it here and the iterator would
// run past the end.
Lines firstOf(const Lines& lines, std::size_t count) { return {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count)}; }

struct StepCase {
    const char* name;
    Step failing;
    std::size_t commandsRun;  // of FOO's four
    Lines fooLines;           // printed from "FOO" up to "BAR"
};

TEST_F(ConversionSteps, AFailingStepStopsItsArchiveEmptiesTheWorkDirectoryAndTheNextArchiveConverts) {
    // Headings stand at even positions with a blank line between them, so the output up to the
    // heading of step k is the first 2k - 1 lines: 3 for unpacking, 5 for packing, 7 for testing.
    // Verifying prints no heading, so its case also starts from 7.
    const Lines progress{"FOO", "", "UNarcing FOO", "", "COMPRESSING FOO", "", "CHECKING FILE INTEGRATY", "",
                         "COPYING FOO.DWC to Original Subdirectory"};
    const StepCase cases[] = {
        {"none", Step::none, 4, progress},
        {"unpack", Step::unpack, 1, joined({firstOf(progress, 3), {"", "*** FOO NOT converted - UNarcing failed"}})},
        {"pack", Step::pack, 2, joined({firstOf(progress, 5), {"", "*** FOO NOT converted - COMPRESSING failed"}})},
        {"test", Step::test, 3,
         joined({firstOf(progress, 7), {"", "*** FOO NOT converted - CHECKING FILE INTEGRATY failed"}})},
        {"verify", Step::verify, 3,
         joined({firstOf(progress, 7),
                 {"", "*** FOO NOT converted - VERIFYING failed", "    member A.TXT of the ARC is missing from the DWC"}})},
        {"copy", Step::copy, 4, joined({progress, {"", "*** FOO NOT converted - COPYING failed"}})},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        fake.failingStep["FOO"] = c.failing;

        const int status = run();

        // The whole tail of the command list is compared, so a stray command fails the test too.
        // With packing as the failing step, that is 2 commands for FOO, 4 for BAR and 3 to
        // restore, 9 in all.
        EXPECT_EQ(commandsFrom("FOO"), joined({firstOf(kFooSteps, c.commandsRun), kBarSteps, kRestore}));
        Lines printed = fake.printedFrom("FOO");
        // Only a line that is exactly "BAR" ends FOO's part. If BAR was never announced,
        // everything printed later stays in and the comparison below fails.
        Lines fooLines(printed.begin(), std::find(printed.begin(), printed.end(), "BAR"));
        EXPECT_EQ(fooLines, c.fooLines);
        EXPECT_TRUE(fake.workDirectory.empty()) << "the work directory was not emptied";
        EXPECT_FALSE(fake.workDirectoryExists) << "the work directory was not removed";
        EXPECT_TRUE(fake.targetFiles.count("BAR.DWC"));
        const bool converted = c.failing == Step::none;
        // FOO.DWC must be absent even when copying is the step that fails, so a failed archive
        // leaves no result in the target.
        EXPECT_EQ(fake.targetFiles.count("FOO.DWC"), converted ? 1u : 0u);
        EXPECT_EQ(status, converted ? 0 : 1);
        EXPECT_EQ(state.converted, converted ? 2u : 1u);
        EXPECT_EQ(state.notConverted, converted ? Lines{} : Lines{"FOO"});
        EXPECT_EQ(fake.printed.back(), converted ? "Processing complete for `A:\\ARCS' Subdirectory or Diskette!"
                                                 : "*** 1 archive(s) NOT converted: FOO");
        if (!converted) {
            // The notices are the lines that say what was not done, as printed:
            // those after the last blank line of FOO's, and the run's last.
            const auto lastBlank = std::find(c.fooLines.rbegin(), c.fooLines.rend(), "").base();
            // The base of the reverse iterator points just after the blank line it found, so the
            // copy starts at the first notice. A verify failure gives two lines here, the failure
            // and the missing member, and three notices with the run's last line; the other
            // failures give two.
            Lines notices(lastBlank, c.fooLines.end());
            notices.push_back("*** 1 archive(s) NOT converted: FOO");
            EXPECT_EQ(state.notices, notices);
        }
    }
}

// The unpacker's exit status names what it found wrong with the archive:
// the outcome carries it, and one indented line under the failure line says
// it. The same status from another step names nothing.
TEST_F(ConversionSteps, AFailedUnpackCarriesTheReasonTheUnpackerGave) {
    using conversion::UnpackFailure;
    struct ReasonCase {
        const char* name;
        Step failing;
        int status;
        UnpackFailure failure;
        Lines notice;
    };
    const std::string unarcing = "*** FOO NOT converted - UNarcing failed";
    const ReasonCase cases[] = {
        {"damaged or encrypted", Step::unpack, 3, UnpackFailure::damagedOrEncrypted, {unarcing, "    FOO.ARC: damaged, or encrypted with a password"}},
        {"truncated", Step::unpack, 4, UnpackFailure::truncated, {unarcing, "    FOO.ARC: truncated"}},
        {"unsupported method", Step::unpack, 5, UnpackFailure::unsupportedMethod, {unarcing, "    FOO.ARC: unsupported method"}},
        {"another failure", Step::unpack, 1, UnpackFailure::none, {unarcing}},
        {"no archive to read", Step::unpack, 2, UnpackFailure::none, {unarcing}},
        {"the pack, with status 3", Step::pack, 3, UnpackFailure::none, {"*** FOO NOT converted - COMPRESSING failed"}},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        fake.failingStep["FOO"] = c.failing;
        fake.failedStepStatus = c.status;

        const conversion::ArchiveOutcome outcome = conversion::convertArchive(fake, "A:\\ARCS", "A:\\ARCS", "FOO");

        EXPECT_EQ(outcome.result, conversion::ArchiveResult::notConverted);
        EXPECT_EQ(outcome.unpackFailure, c.failure);
        EXPECT_EQ(outcome.notice, c.notice);
        EXPECT_EQ(fake.printedFrom(c.notice.front()), c.notice) << "printed as it is carried";
        EXPECT_TRUE(fake.workDirectory.empty());
    }
}

TEST_F(ConversionSteps, TheRunReadsAsItsSequence) {
    EXPECT_EQ(run(), 0);
    // The start location and the directory listing both go through the same scratch file, and the
    // switch to drive C comes only after the listing has been taken.
    EXPECT_EQ(firstOf(fake.commands, 4), (Lines{"CD >TEMP.$$$", "MD C:\\ABCD1234", "DIR A:\\ARCS\\*.* >TEMP.$$$", "C:"}));
    EXPECT_EQ(firstOf(fake.printed, 5), (Lines{"<clear screen>", "What SUBDIRECTORY do you WISH to Change TO `dwc' format? ", "",
                                               "Form = c:\\XXXX\\XXX or A: or d:\\xxx - ", ""}));
    EXPECT_EQ(state.startLocation, "U:\\");
    EXPECT_EQ(state.target, "A:\\ARCS");
    EXPECT_EQ(state.listing.size(), 7u);
    EXPECT_FALSE(fake.scratchFile) << "the scratch file was left";
}

TEST_F(ConversionSteps, AGivenTargetIsNeitherAskedForNorClearsTheScreen) {
    // With no answer left to read, the target can only come from the settings.
    fake.typed.clear();
    EXPECT_EQ(run({.target = "A:\\ARCS"}), 0);
    EXPECT_EQ(firstOf(fake.printed, 2), (Lines{"", "Making Temporary SUBDIRECTORY C:\\ABCD1234"}));
    EXPECT_EQ(fake.printed.back(), "Processing complete for `A:\\ARCS' Subdirectory or Diskette!");
    EXPECT_EQ(state.converted, 2u);
}

// With --skip-existing no DWC is ever replaced: one that holds the ARC's
// members is skipped, any other is left as it is, in the way, and none of
// that archive's steps runs.
TEST_F(ConversionSteps, SkipExistingNeverReplacesADwcAndNamesOneInTheWay) {
    fake.addArchive("NEW", {"D.TXT"});
    fake.targetFiles = {"FOO.DWC", "BAR.DWC"};
    fake.convertedBefore = {"BAR"};  // FOO.DWC is there, but does not hold FOO.ARC's members
    EXPECT_EQ(run({.target = "A:\\ARCS", .skipExisting = true}), 1);
    EXPECT_TRUE(commandsFrom("FOO").empty()) << testing::PrintToString(fake.commands);
    EXPECT_TRUE(commandsFrom("BAR").empty());
    EXPECT_EQ(firstOf(commandsFrom("NEW"), 1), Lines{"PKunpak A:\\ARCS\\NEW"});
    const Lines inTheWay{"*** FOO NOT converted - FOO.DWC is in the way, and is left as it is",
                         "    member X.TXT of the ARC is missing from the DWC"};
    EXPECT_EQ(firstOf(fake.printedFrom("FOO"), 4), joined({{"FOO", ""}, inTheWay}));
    EXPECT_EQ(firstOf(fake.printedFrom("BAR"), 3), (Lines{"BAR", "", "SKIPPING BAR - BAR.DWC already holds every member of BAR.ARC"}));
    EXPECT_EQ(state.converted, 1u);
    EXPECT_EQ(state.skipped, 1u);
    EXPECT_EQ(state.notConverted, Lines{"FOO"});
    EXPECT_EQ(fake.printed.back(), "*** 1 archive(s) NOT converted: FOO");
    ASSERT_EQ(state.archives.size(), 3u);
    EXPECT_EQ(state.archives[0].outcome.result, conversion::ArchiveResult::inTheWay);
    EXPECT_EQ(state.archives[0].outcome.difference, "member X.TXT of the ARC is missing from the DWC");
    EXPECT_EQ(state.archives[0].outcome.notice, inTheWay);
    EXPECT_EQ(state.archives[1].outcome.result, conversion::ArchiveResult::skipped);
    EXPECT_EQ(state.archives[1].outcome.members, 1u);
}

TEST_F(ConversionSteps, WithoutSkipExistingEveryArchiveIsConvertedAgainAndSaysItReplacedOne) {
    fake.targetFiles = {"FOO.DWC"};
    fake.convertedBefore = {"FOO"};
    EXPECT_EQ(run({.target = "A:\\ARCS"}), 0);
    EXPECT_EQ(commandsFrom("FOO"), joined({kFooSteps, kBarSteps, kRestore}));
    EXPECT_EQ(state.skipped, 0u);
    ASSERT_EQ(state.archives.size(), 2u);
    EXPECT_TRUE(state.archives[0].outcome.replacedExisting);
    EXPECT_FALSE(state.archives[1].outcome.replacedExisting);
}

// A batch that writes its DWCs elsewhere (kavren -o) gives the run the
// directory they go to: only the copy changes, and --skip-existing and the
// replaced DWC look there; the target is only read.
TEST_F(ConversionSteps, AnOutputDirectoryTakesTheCopyAndIsWhereExistingDwcsAreLookedFor) {
    fake.output = "E:";
    fake.targetFiles = {"FOO.DWC"};  // beside the ARC: not where the DWCs go now
    fake.convertedBefore = {"FOO", "BAR"};
    fake.outputFiles = {"BAR.DWC"};
    EXPECT_EQ(run({.target = "A:\\ARCS", .copyTo = "E:"}), 0);
    const Lines fooSteps{"PKunpak A:\\ARCS\\FOO", "DWC -M= FOO *.*", "DWC -T FOO", "COPY *.dwc E:\\"};
    EXPECT_EQ(firstOf(commandsFrom("FOO"), 4), fooSteps);
    EXPECT_TRUE(fake.printedFrom("COPYING FOO.DWC to Output Subdirectory").size() > 0) << testing::PrintToString(fake.printed);
    EXPECT_TRUE(fake.printedFrom("COPYING FOO.DWC to Original Subdirectory").empty());
    EXPECT_EQ(fake.targetFiles, std::set<std::string>{"FOO.DWC"});
    EXPECT_EQ(fake.outputFiles, (std::set<std::string>{"BAR.DWC", "FOO.DWC"}));
    ASSERT_EQ(state.archives.size(), 2u);
    EXPECT_FALSE(state.archives[0].outcome.replacedExisting) << "FOO.DWC beside the ARC is not replaced";
    EXPECT_TRUE(state.archives[1].outcome.replacedExisting);

    // --skip-existing: BAR.DWC in the output holds its members; the FOO.DWC
    // beside the ARC stands in nobody's way.
    startAfresh();
    fake.output = "E:";
    fake.targetFiles = {"FOO.DWC"};
    fake.convertedBefore = {"BAR"};
    fake.outputFiles = {"BAR.DWC"};
    EXPECT_EQ(run({.target = "A:\\ARCS", .skipExisting = true, .copyTo = "E:"}), 0);
    EXPECT_EQ(firstOf(commandsFrom("FOO"), 4), fooSteps);
    EXPECT_EQ(state.converted, 1u);
    EXPECT_EQ(state.skipped, 1u);
}

// A run that shares its directory with others converts only the archives
// it takes, each asked just before it would start; one it does not take is
// passed over with nothing printed and nothing kept, and a run that stops
// takes none after that.
TEST_F(ConversionSteps, ARunSharingItsDirectoryConvertsOnlyTheArchivesItTakes) {
    fake.addArchive("NEW", {"D.TXT"});
    Lines asked;
    const auto takesAllButBar = [&](const std::string& baseName) {
        asked.push_back(baseName);
        return baseName != "BAR";
    };
    EXPECT_EQ(run({.target = "A:\\ARCS", .skipExisting = false, .takes = takesAllButBar}), 0);
    EXPECT_EQ(asked, (Lines{"FOO", "BAR", "NEW"}));
    for (const std::string& command : fake.commands) EXPECT_EQ(command.find("BAR"), std::string::npos) << command;
    EXPECT_TRUE(std::find(fake.printed.begin(), fake.printed.end(), "BAR") == fake.printed.end()) << "BAR was printed";
    ASSERT_EQ(state.archives.size(), 2u);
    EXPECT_EQ(state.archives[0].baseName, "FOO");
    EXPECT_EQ(state.archives[1].baseName, "NEW");
    EXPECT_EQ(state.converted, 2u);

    startAfresh();
    fake.addArchive("NEW", {"D.TXT"});
    asked.clear();
    fake.failingStep["FOO"] = Step::test;
    fake.failedStepEndsByBreak = true;
    EXPECT_EQ(run({.target = "A:\\ARCS", .skipExisting = false, .takes = takesAllButBar}), 130);
    EXPECT_EQ(asked, Lines{"FOO"}) << "a stopped run took more";
    ASSERT_EQ(state.archives.size(), 3u);
    EXPECT_EQ(state.archives[1].outcome.result, conversion::ArchiveResult::notStarted);
    EXPECT_EQ(state.archives[2].outcome.result, conversion::ArchiveResult::notStarted);
}

// Each archive's outcome carries what the batch tells of it: how many
// members its DWC holds, how long it took, why it failed.
TEST_F(ConversionSteps, EachArchivesOutcomeCarriesItsFacts) {
    fake.addArchive("BAD", {"E.TXT"});
    fake.failingStep["BAD"] = Step::verify;
    EXPECT_EQ(run({.target = "A:\\ARCS"}), 1);
    ASSERT_EQ(state.archives.size(), 3u);
    const struct {
        const char* base;
        conversion::ArchiveResult result;
        std::size_t members;
        const char* failure;
        const char* difference;
    } expected[] = {
        {"FOO", conversion::ArchiveResult::converted, 2, "", ""},
        {"BAR", conversion::ArchiveResult::converted, 1, "", ""},
        {"BAD", conversion::ArchiveResult::notConverted, 0, "VERIFYING failed", "member E.TXT of the ARC is missing from the DWC"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].base);
        const conversion::ArchiveRun& archive = state.archives[i];
        EXPECT_EQ(archive.baseName, expected[i].base);
        EXPECT_EQ(archive.outcome.result, expected[i].result);
        EXPECT_EQ(archive.outcome.members, expected[i].members);
        EXPECT_EQ(archive.outcome.failure, expected[i].failure);
        EXPECT_EQ(archive.outcome.difference, expected[i].difference);
        EXPECT_GT(archive.outcome.took.count(), 0.0);
    }
}

TEST_F(ConversionSteps, CtrlCEndsTheRunAfterTheArchiveItBrokeOffAndStillRestores) {
    const struct {
        const char* name;
        bool duringAStep;
        Lines fooCommands;
        std::size_t converted;
    } cases[] = {
        {"during a step", true, firstOf(kFooSteps, 3), 0},
        {"between archives", false, kFooSteps, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Typed or given, the run stops there.
        for (const conversion::RunSettings& settings : {conversion::RunSettings{}, conversion::RunSettings{.target = "A:\\ARCS"}}) {
            SCOPED_TRACE(settings.target ? "given" : "typed");
            startAfresh();
            if (c.duringAStep) {
                fake.failingStep["FOO"] = Step::test;
                fake.failedStepEndsByBreak = true;
            } else {
                fake.breakAfterFirstArchive = true;
            }
            EXPECT_EQ(run(settings), 130);
            EXPECT_EQ(commandsFrom("FOO"), joined({c.fooCommands, kRestore})) << "BAR was started";
            EXPECT_TRUE(state.brokenOff);
            EXPECT_EQ(state.converted, c.converted);
            EXPECT_TRUE(fake.workDirectory.empty());
            EXPECT_FALSE(fake.workDirectoryExists);
            EXPECT_EQ(std::count(fake.printed.begin(), fake.printed.end(), "BAR"), 0);
            EXPECT_EQ(fake.printed.back(), c.duringAStep ? "*** 1 archive(s) NOT converted: FOO"
                                                         : "Processing complete for `A:\\ARCS' Subdirectory or Diskette!");
            ASSERT_EQ(state.archives.size(), 2u);
            EXPECT_EQ(state.archives[0].outcome.endedByBreak, c.duringAStep);
            EXPECT_EQ(state.archives[1].outcome.result, conversion::ArchiveResult::notStarted);
        }
    }
}

TEST_F(ConversionSteps, ATargetThatCannotBeListedConvertsNothing) {
    fake.listingFails = true;
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(commandsFrom("FOO").empty());
    EXPECT_EQ(fake.printed.back(), "*** A:\\ARCS could not be listed - nothing converted");
    EXPECT_EQ(state.notices, Lines{"*** A:\\ARCS could not be listed - nothing converted"});
    EXPECT_FALSE(fake.workDirectoryExists);
    EXPECT_FALSE(state.brokenOff);

    // A listing that a signal to stop the run cut short: the run was stopped there.
    startAfresh();
    fake.listingFails = true;
    fake.stopSignalSent = SIGTERM;
    EXPECT_EQ(run(), 128 + SIGTERM);
    EXPECT_TRUE(state.brokenOff);
    EXPECT_FALSE(fake.workDirectoryExists);
}

TEST_F(ConversionSteps, RefusalsBeforeTheFirstCommandTouchNothing) {
    const struct {
        const char* name;
        void (*arrange)(FakeServices&);
        Lines notices;
        std::size_t commandsRun;
    } cases[] = {
        {"another run holds the home", [](FakeServices& f) { f.homeLocked = true; },
         {"OOPS - another kavren run is using this DOS home - try again when it ends"}, 0},
        {"a TEMP.$$$ of the user's", [](FakeServices& f) { f.scratchFile = "mine"; },
         {"OOPS - TEMP.$$$ already exists in the current directory - move it and try again",
          "    U:\\TEMP.$$$, in the host folder /host/U"}, 0},
        // In C:\ too, when C: is a folder of the user's; and in a directory
        // of the home's own drive C: other than its root.
        {"a TEMP.$$$ in a C:\\ of the user's", [](FakeServices& f) { f.scratchFile = "mine"; f.startLocation = "C:\\"; },
         {"OOPS - TEMP.$$$ already exists in the current directory - move it and try again",
          "    C:\\TEMP.$$$, in the host folder /host/C"}, 0},
        {"a TEMP.$$$ below the home's own C:\\",
         [](FakeServices& f) { f.scratchFile = "mine"; f.startLocation = "C:\\MINE"; f.ownDriveC = true; },
         {"OOPS - TEMP.$$$ already exists in the current directory - move it and try again",
          "    C:\\MINE\\TEMP.$$$, in the host folder /host/C"}, 0},
        {"files of an earlier run", [](FakeServices& f) { f.workDirectory = {"LEFT.TXT"}; },
         {"OOPS - C:\\ABCD1234 holds files from an earlier run - remove them and try again", "    /home/drive_c/ABCD1234"}, 2},
        {"a hidden leftover", [](FakeServices& f) { f.hiddenLeftovers = true; },
         {"OOPS - C:\\ABCD1234 holds files from an earlier run - remove them and try again", "    /home/drive_c/ABCD1234"}, 2},
        {"a full disk where the run starts", [](FakeServices& f) { f.scratchWriteFails = true; f.driveFull = true; },
         {"OOPS - drive U: is full - make room there and try again", "    /host/U"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        c.arrange(fake);
        EXPECT_EQ(run(), 2);
        EXPECT_EQ(fake.commands.size(), c.commandsRun);
        EXPECT_EQ(state.notices, c.notices);
        EXPECT_EQ(fake.printed.back(), c.notices.back());
        EXPECT_EQ(fake.printed[fake.printed.size() - c.notices.size() - 1], "");
        if (std::string_view(c.name).find("TEMP.$$$") != std::string_view::npos) {
            EXPECT_EQ(fake.scratchFile, "mine") << "the user's file is untouched";
        }
        if (fake.scratchWriteFails) {
            EXPECT_FALSE(fake.scratchFile) << "the run's own failed scratch file is gone";
        }
    }
}

// What a dead run left in kavren's own places (the DOS home's own drive C:
// and the state records), found by a run that holds the home's lock: removed,
// each with a line, and the run goes on.
TEST_F(ConversionSteps, WhatADeadRunLeftInTheHomesOwnPlacesIsRemovedWithALine) {
    const struct {
        const char* name;
        void (*arrange)(FakeServices&);
        const char* line;
    } cases[] = {
        {"a TEMP.$$$ in the root of its drive C:", [](FakeServices& f) { f.scratchFile = "x"; f.startLocation = "C:\\"; },
         "Removed TEMP.$$$ of an earlier run that ended early, in C:\\"},
        {"files in its work directory", [](FakeServices& f) { f.workDirectory = {"LEFT.TXT", "A.DWC"}; },
         "Removed 2 file(s) of an earlier run that ended early, in C:\\ABCD1234"},
        {"a hidden temporary in its work directory", [](FakeServices& f) { f.hiddenLeftovers = true; },
         "Removed 1 file(s) of an earlier run that ended early, in C:\\ABCD1234"},
        {"a state record", [](FakeServices& f) { f.deadRunRecords = {"Removed the DOS state record of an earlier run that ended early: /records/kavren-dos-1-X"}; },
         "Removed the DOS state record of an earlier run that ended early: /records/kavren-dos-1-X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        fake.ownDriveC = true;
        c.arrange(fake);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(std::count(fake.printed.begin(), fake.printed.end(), c.line), 1) << testing::PrintToString(fake.printed);
        EXPECT_TRUE(state.notices.empty());
        EXPECT_EQ(state.converted, 2u);
    }
}

// The failure report through the same services: the report line, and the
// key wait only on an interactive console, with the pause it is given.
TEST(FailureReport, ReportsThroughTheServicesAndWaitsOnlyOnAnInteractiveConsole) {
    using namespace std::chrono_literals;
    for (bool interactive : {false, true}) {
        SCOPED_TRACE(interactive ? "interactive" : "redirected");
        FakeServices fake;
        fake.interactive = interactive;
        // The pause is passed as zero so the test does not take time, and the same value must turn
        // up in the recorded key wait.
        const int status = services::runWithFailureReport(
            fake, [] () -> int { throw services::RunError(services::fileNotFound, std::source_location::current()); }, 0ms);
        EXPECT_EQ(status, 2);
        ASSERT_EQ(fake.written.size(), 1u);
        // Only the beginning is compared, since the address that follows is not fixed by the test.
        EXPECT_TRUE(fake.written[0].starts_with("\r\nFile not found in module KAVREN   at address ")) << fake.written[0];
        EXPECT_EQ(fake.keyWaits, interactive ? std::vector<std::chrono::milliseconds>{0ms} : std::vector<std::chrono::milliseconds>{});

        // A second fake keeps the key waits and written text of the break apart from those of the
        // error above. A break at the prompt gives 130 instead of 2, but follows the same rule for
        // waiting.
        FakeServices atPrompt;
        atPrompt.interactive = interactive;
        EXPECT_EQ(services::runWithFailureReport(atPrompt, [] () -> int { throw services::BreakAtPrompt(); }, 0ms), 130);
        EXPECT_EQ(atPrompt.written.front(), "*Break*");
        EXPECT_EQ(atPrompt.keyWaits.size(), interactive ? 1u : 0u);
    }
}

}  // namespace
}  // namespace conversion_test
