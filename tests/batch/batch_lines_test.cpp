// The batch's lines and summary, made from records alone: one line per
// archive by host path, the failure lines for what was not done, the dry
// run's words, and a summary that sums bytes, counts the DWCs larger than
// their ARC and lists everything not converted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch_lines.h"
#include "batch/batch_summary.h"

namespace {

using batch::ArchiveRecord;
using batch::ArchiveStatus;
using Lines = std::vector<std::string>;

// All records share the directory "bbs/sub/", which the expected lines and the summary's grouping
// rely on. Sizes, members and time keep their defaults.
ArchiveRecord record(ArchiveStatus status, const std::string& arc, const std::string& dwc, const std::string& reason = "") {
    ArchiveRecord made;
    made.directory = "bbs/sub/";
    made.arcName = arc;
    made.dwcName = dwc;
    made.status = status;
    made.reason = reason;
    return made;
}

// The 0.054 seconds show as "0.05 s" in the lines, which give two decimals where the JSON gives
// three.
ArchiveRecord converted(const std::string& arc, const std::string& dwc, std::uint64_t arcBytes, std::uint64_t dwcBytes) {
    ArchiveRecord made = record(ArchiveStatus::converted, arc, dwc);
    made.members = 2;
    made.arcBytes = arcBytes;
    made.dwcBytes = dwcBytes;
    made.seconds = 0.054;
    return made;
}

TEST(BatchLines, OneLinePerArchiveByHostPath) {
    // The replaced flag works in both modes: after a conversion it adds a closing phrase, in a dry
    // run it changes the verb to "would replace".
    ArchiveRecord replaced = converted("old.arc", "old.dwc", 900, 870);
    replaced.replaced = true;
    ArchiveRecord wouldReplace = record(ArchiveStatus::toConvert, "old.arc", "old.dwc");
    wouldReplace.replaced = true;
    // -o dwcs: the DWC is named by its path.
    ArchiveRecord elsewhere = converted("games.arc", "games.dwc", 1000, 1010);
    // Without this the line gives the DWC's bare name, as it lies beside its ARC.
    elsewhere.dwcDirectory = "dwcs/bbs/sub/";
    ArchiveRecord wouldGoElsewhere = record(ArchiveStatus::toConvert, "games.arc", "games.dwc");
    wouldGoElsewhere.dwcDirectory = "dwcs/bbs/sub/";
    const struct {
        const char* what;
        // Hides the helper function of the same name only inside the struct; the initialisers
        // below are outside that scope and still call the function.
        ArchiveRecord record;
        bool dryRun;
        std::string line;  // empty: none
        // Whether the line reports something not done; it is true for the "NOT converted" lines of
        // both modes and false for skipped archives.
        bool failure;
    } cases[] = {
        {"converted", converted("My Stuff.arc", "My Stuff.dwc", 32786, 33210), false,
         "bbs/sub/My Stuff.arc -> My Stuff.dwc: 2 member(s), 32786 -> 33210 bytes (101%), 0.05 s", false},
        {"converted over a DWC", replaced, false,
         "bbs/sub/old.arc -> old.dwc: 2 member(s), 900 -> 870 bytes (97%), 0.05 s, replaced the old.dwc that was there", false},
        {"skipped", record(ArchiveStatus::skipped, "done.arc", "done.dwc"), false,
         "bbs/sub/done.arc -> done.dwc: skipped, it already holds every member", false},
        {"not converted", record(ArchiveStatus::notConverted, "broken.arc", "broken.dwc", "truncated"), false,
         "bbs/sub/broken.arc: NOT converted - truncated", true},
        {"in the way", record(ArchiveStatus::inTheWay, "games.arc", "games.dwc", "games.dwc is in the way"), false,
         "bbs/sub/games.arc: NOT converted - games.dwc is in the way", true},
        {"interrupted", record(ArchiveStatus::interrupted, "slow.arc", "slow.dwc", "interrupted"), false,
         "bbs/sub/slow.arc: NOT converted - interrupted", true},
        {"not started", record(ArchiveStatus::notStarted, "later.arc", "later.dwc"), false, "", false},
        {"to convert", record(ArchiveStatus::toConvert, "new.arc", "new.dwc"), true, "bbs/sub/new.arc -> new.dwc: would be converted", false},
        {"to replace", wouldReplace, true, "bbs/sub/old.arc -> old.dwc: would replace the old.dwc that is there", false},
        {"converted into an output directory", elsewhere, false,
         "bbs/sub/games.arc -> dwcs/bbs/sub/games.dwc: 2 member(s), 1000 -> 1010 bytes (101%), 0.05 s", false},
        {"to convert into an output directory", wouldGoElsewhere, true, "bbs/sub/games.arc -> dwcs/bbs/sub/games.dwc: would be converted", false},
        {"to skip", record(ArchiveStatus::skipped, "done.arc", "done.dwc"), true,
         "bbs/sub/done.arc -> done.dwc: would be skipped, it already holds every member", false},
        {"in the way of a dry run", record(ArchiveStatus::inTheWay, "games.arc", "games.dwc", "games.dwc is in the way"), true,
         "bbs/sub/games.arc: would NOT be converted - games.dwc is in the way", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<batch::BatchLine> line = batch::archiveLine(c.record, c.dryRun);
        // An archive that was never started gets no line of its own; the summary reports such
        // archives together, by directory.
        if (c.line.empty()) {
            EXPECT_FALSE(line);
            continue;
        }
        // Has to be an ASSERT, because the checks after it dereference the optional.
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text, c.line);
        EXPECT_EQ(line->failure, c.failure);
    }
    // The fourth field decides both the "NOT converted - " wording and the failure flag. The count
    // of 2 archives does not appear in the line; it matters to the summary.
    EXPECT_EQ(batch::passedOverLine({"bbs/.stash", "a hidden directory", 2, true}).text, "bbs/.stash: NOT converted - a hidden directory");
    EXPECT_TRUE(batch::passedOverLine({"bbs/.stash", "a hidden directory", 2, true}).failure);
    EXPECT_EQ(batch::passedOverLine({"bbs/link", "a symbolic link", 0, false}).text, "bbs/link: a symbolic link");
    EXPECT_FALSE(batch::passedOverLine({"bbs/link", "a symbolic link", 0, false}).failure);
}

// The 7 not converted are 1 failed, 1 interrupted, 2 not started and the 3 archives of the hidden
// directory; the link adds 0.
TEST(BatchSummary, SumsBytesCountsLargerDwcsAndListsEverythingNotConverted) {
    batch::BatchSummary summary;
    // Directories are counted by these calls and not from the records' paths: all records here lie
    // in bbs/sub/, yet the summary says 2.
    summary.directoryDone();
    summary.directoryDone();
    // The two DWCs sum to 1610 + 390 = 2000 bytes, the same as their ARCs. The total of 100% hides
    // that one of them grew, so larger DWCs have to be counted archive by archive.
    summary.add(converted("a.arc", "a.dwc", 1000, 1610));
    summary.add(converted("b.arc", "b.dwc", 1000, 390));
    summary.add(record(ArchiveStatus::skipped, "c.arc", "c.dwc"));
    summary.add(record(ArchiveStatus::notConverted, "broken.arc", "broken.dwc", "damaged, or encrypted with a password"));
    summary.add(record(ArchiveStatus::interrupted, "slow.arc", "slow.dwc", "interrupted"));
    // Two of these in one directory fold into a single line with a count, which names the
    // directory without its closing slash.
    summary.add(record(ArchiveStatus::notStarted, "later.arc", "later.dwc"));
    summary.add(record(ArchiveStatus::notStarted, "last.arc", "last.dwc"));
    summary.add(batch::PassedOver{"bbs/.stash", "a hidden directory", 3, true});
    summary.add(batch::PassedOver{"bbs/link", "a symbolic link", 0, false});
    EXPECT_TRUE(summary.anyNotConverted());
    // The flag adds "- interrupted" to the first line. The list keeps the order of adding for
    // failures and places passed over, but the not started come last, although they were added
    // before the hidden directory.
    EXPECT_EQ(summary.lines(true), (Lines{"2 archive(s) converted, 7 NOT converted, 1 skipped, in 2 directories - interrupted",
                                          "2000 bytes of ARC became 2000 bytes of DWC (100%); 1 DWC(s) larger than their ARC",
                                          "NOT converted:",
                                          "  bbs/sub/broken.arc: damaged, or encrypted with a password",
                                          "  bbs/sub/slow.arc: interrupted",
                                          "  bbs/.stash: a hidden directory",
                                          "  bbs/sub: 2 archive(s) not started - interrupted"}));

    // With nothing converted and nothing failed, both the line of bytes and the "NOT converted:"
    // list are left out. A place passed over with no archives in it does not count as a failure,
    // and a single directory is written in the singular.
    batch::BatchSummary clean;
    clean.directoryDone();
    clean.add(record(ArchiveStatus::skipped, "c.arc", "c.dwc"));
    clean.add(batch::PassedOver{"bbs/link", "a symbolic link", 0, false});
    EXPECT_FALSE(clean.anyNotConverted());
    EXPECT_EQ(clean.lines(false), (Lines{"0 archive(s) converted, 0 NOT converted, 1 skipped, in 1 directory"}));

    // A dry run counts toConvert where a real run counts converted. An archive whose DWC is in the
    // way counts as NOT and is listed with its reason, and no line of bytes appears.
    batch::BatchSummary dry;
    dry.directoryDone();
    dry.add(record(ArchiveStatus::toConvert, "a.arc", "a.dwc"));
    dry.add(record(ArchiveStatus::inTheWay, "g.arc", "g.dwc", "g.dwc is in the way"));
    EXPECT_EQ(dry.dryRunLines(), (Lines{"Dry run: 1 archive(s) would be converted, 1 NOT, 0 skipped, in 1 directory - nothing changed",
                                        "NOT converted:", "  bbs/sub/g.arc: g.dwc is in the way"}));
}

}  // namespace
