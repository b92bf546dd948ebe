// The records of a directory shared by jobs, from their reports alone: one
// per archive, whichever job ran it, in the order the walk found them; what
// a job ran wins over what another did not get to; an archive no job names
// is the walk's, not converted for the reason given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/directory_records.h"

namespace {

using batch::ArchiveRecord;
using batch::ArchiveStatus;
using batch::JobReport;

ArchiveRecord record(const std::string& arc, ArchiveStatus status, const std::string& reason = "") {
    ArchiveRecord made;
    made.arcName = arc;
    // Drops the last four characters whatever they are, so a name passed here has to end in a
    // four-character extension: "a.arc" gives "a" and then "a.dwc".
    made.dwcName = arc.substr(0, arc.size() - 4) + ".dwc";
    made.status = status;
    made.reason = reason;
    return made;
}

JobReport report(std::vector<ArchiveRecord> ran, std::vector<ArchiveRecord> unreached = {}) {
    // Filled by position, so the order of JobReport's fields matters: status 0, listed true,
    // imagesLeftAsTheyWere false, the archives that ran, no notices, then the unreached ones.
    JobReport made{0, true, false, std::move(ran), {}, std::move(unreached)};
    return made;
}

// "a.arc:converted" for each record, and where it lies.
std::vector<std::string> told(const std::vector<ArchiveRecord>& records) {
    std::vector<std::string> lines;
    // Joining directory, name, status number and reason into one string lets a single vector
    // comparison check the order and the content together. The DWC name is left out, so a wrong
    // one would not show here.
    for (const ArchiveRecord& made : records)
        lines.push_back(made.directory + made.arcName + ":" + std::to_string(static_cast<int>(made.status)) + made.reason);
    return lines;
}

TEST(DirectoryRecords, EachArchiveOnceInTheWalksOrderWhicheverJobRanIt) {
    batch::BatchDirectory directory;
    // record() leaves the directory unset, so the "bbs/" in the expected lines has to be put there
    // by directoryRecords.
    directory.shown = "bbs";
    for (const char* name : {"a.arc", "b.arc", "c.arc", "d.arc"}) {
        batch::SelectedArchive archive;
        // The walk's own records start as notStarted. A different status in the result therefore
        // comes from a job's report or from the fallback for an archive that no report names.
        archive.record = record(name, ArchiveStatus::notStarted);
        directory.archives.push_back(archive);
    }
    const auto converted = ArchiveStatus::converted;
    const auto notStarted = ArchiveStatus::notStarted;
    // Taken from the enum rather than written as digits, so the expected strings still match
    // told() if the enumerators are renumbered.
    const int c = static_cast<int>(converted), n = static_cast<int>(notStarted), x = static_cast<int>(ArchiveStatus::notConverted),
              i = static_cast<int>(ArchiveStatus::interrupted);
    // Builds the same text as told(), with the reason directly after the number, so the two have
    // to be changed together.
    const auto s = [](const std::string& arc, int status, const std::string& reason = "") {
        return "bbs/" + arc + ":" + std::to_string(status) + reason;
    };
    struct Case {
        const char* name;
        std::vector<JobReport> reports;
        std::vector<std::string> expected;
    };
    // In the stopped case b.arc is unreached in the first report and interrupted in the second;
    // the interrupted record wins although it comes later. There c.arc is unreached in both and
    // still appears once. In the last case e.arc is in the first report but not in the walk, so it
    // follows d.arc.
    const std::vector<Case> cases{
        {"one job ran them all",
         {report({record("a.arc", converted), record("b.arc", converted), record("c.arc", converted), record("d.arc", converted)})},
         {s("a.arc", c), s("b.arc", c), s("c.arc", c), s("d.arc", c)}},
        {"two jobs took turns",
         {report({record("b.arc", converted), record("d.arc", converted)}), report({record("a.arc", converted), record("c.arc", converted)})},
         {s("a.arc", c), s("b.arc", c), s("c.arc", c), s("d.arc", c)}},
        {"stopped: what a job broke off wins over what another did not start",
         {report({record("a.arc", converted)}, {record("b.arc", notStarted), record("c.arc", notStarted), record("d.arc", notStarted)}),
          report({record("b.arc", ArchiveStatus::interrupted)}, {record("c.arc", notStarted), record("d.arc", notStarted)})},
         {s("a.arc", c), s("b.arc", i), s("c.arc", n), s("d.arc", n)}},
        {"a job's failure report names what no other job ran",
         {report({record("a.arc", converted)}, {record("b.arc", ArchiveStatus::notConverted, "its run ended with a failure report")}),
          report({record("c.arc", converted), record("d.arc", converted)})},
         {s("a.arc", c), s("b.arc", x, "its run ended with a failure report"), s("c.arc", c), s("d.arc", c)}},
        {"no job names one: the walk's, for the reason given",
         {report({record("a.arc", converted), record("c.arc", converted)}), report({record("d.arc", converted)})},
         {s("a.arc", c), s("b.arc", x, "its job ended before it was done (status 137)"), s("c.arc", c), s("d.arc", c)}},
        {"one made meanwhile comes last",
         {report({record("a.arc", converted), record("b.arc", converted), record("e.arc", converted)}),
          report({record("c.arc", converted), record("d.arc", converted)})},
         {s("a.arc", c), s("b.arc", c), s("c.arc", c), s("d.arc", c), s("e.arc", c)}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The reason passed is the same for all cases but shows up just where no report names an
        // archive, as for b.arc in the fifth. In the fourth, b.arc is named as unreached and keeps
        // the reason from its report.
        EXPECT_EQ(told(batch::directoryRecords(directory, test.reports, "its job ended before it was done (status 137)")), test.expected);
    }
}

}  // namespace
