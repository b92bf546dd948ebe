// The batch's --json face: host bytes of every kind as JSON strings (UTF-8
// as it is, control bytes, quotes and backslashes escaped, bytes that are no
// UTF-8 as U+DC00 plus the byte), and the objects made from the same records
// and counts as the lines.

#include <gtest/gtest.h>

#include <string>

#include "batch/batch_json.h"
#include "batch/json_writer.h"

namespace {

using batch::ArchiveRecord;
using batch::ArchiveStatus;

TEST(JsonString, EscapesWhatJsonMustAndGivesEveryByteThatIsNoUtf8ItsOwnSurrogate) {
    const struct {
        const char* what;
        // Holds its own length, which the NUL case needs: std::string("a\0b", 3) keeps all three
        // bytes, while a bare literal would end at the NUL.
        std::string bytes;
        std::string json;
    } cases[] = {
        {"plain", "My Stuff.arc", R"("My Stuff.arc")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"line ends and tab", "a\nb\rc\td", R"("a\nb\rc\td")"},
        {"other control bytes and DEL", std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
        {"NUL", std::string("a\0b", 3), R"("a\u0000b")"},
        {"UTF-8 stays", "\xc3\x84rger \xe2\x82\xac \xf0\x9f\x92\xbe", "\"\xc3\x84rger \xe2\x82\xac \xf0\x9f\x92\xbe\""},
        {"a CP437 byte", "\x8eRGER.ARC", R"("\udc8eRGER.ARC")"},
        {"a Latin-1 byte", "caf\xe9.arc", R"("caf\udce9.arc")"},
        {"a lone continuation byte", "a\x80", R"("a\udc80")"},
        {"a sequence cut short", "a\xe2\x82", R"("a\udce2\udc82")"},
        {"a sequence cut short before ASCII", "\xe2\x82z", R"("\udce2\udc82z")"},
        {"an overlong form", "\xc0\xaf", R"("\udcc0\udcaf")"},
        {"an overlong three-byte form", "\xe0\x80\xaf", R"("\udce0\udc80\udcaf")"},
        {"an encoded surrogate", "\xed\xa0\x80", R"("\udced\udca0\udc80")"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
        {"FF", "\xff", R"("\udcff")"},
        {"the highest code point", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
        {"empty", "", R"("")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(batch::jsonString(c.bytes), c.json);
    }
}

TEST(BatchJson, AnArchiveObjectCarriesItsRecordAndItsStatusInTheRunsOrTheDryRunsWords) {
    // The status is left unset here, so the expected "converted" also pins the default of a new
    // record.
    ArchiveRecord made;
    made.directory = "bbs/";
    made.arcName = "My Stuff.arc";
    made.dwcName = "My Stuff.dwc";
    // Takes the place of `directory` in dwc_path only; arc_path still starts with "bbs/".
    made.dwcDirectory = "dwcs/bbs/";
    made.members = 2;
    made.arcBytes = 32786;
    made.dwcBytes = 31522;
    // Written with three decimals, so 0.0214 comes out as 0.021 and an unset time as 0.000.
    made.seconds = 0.0214;
    made.replaced = true;
    EXPECT_EQ(batch::archiveJson(made, false),
              R"({"type":"archive","arc_path":"bbs/My Stuff.arc","dwc_path":"dwcs/bbs/My Stuff.dwc","status":"converted",)"
              R"("reason":null,"members":2,"arc_bytes":32786,"dwc_bytes":31522,"seconds":0.021,"replaced":true})");

    ArchiveRecord broken;
    // The prefix is joined to the name with nothing between, so it has to bring its own separator,
    // be it "/" or "::".
    broken.directory = "disks/one.img::";
    broken.arcName = "BROKEN.ARC";
    // Set although dwc_path is expected to be null: the status decides whether the DWC is named,
    // not whether a name is present.
    broken.dwcName = "BROKEN.DWC";
    broken.status = ArchiveStatus::notConverted;
    broken.reason = "truncated";
    broken.arcBytes = 40;
    EXPECT_EQ(batch::archiveJson(broken, false),
              R"({"type":"archive","arc_path":"disks/one.img::BROKEN.ARC","dwc_path":null,"status":"not_converted",)"
              R"("reason":"truncated","members":0,"arc_bytes":40,"dwc_bytes":0,"seconds":0.000,"replaced":false})");

    // skipped, inTheWay and notConverted stand here twice, since the dry run changes their wording
    // but not whether the DWC is named.
    const struct {
        ArchiveStatus status;
        bool dryRun;
        const char* name;
        bool namesDwc;
    } statuses[] = {
        {ArchiveStatus::converted, false, "converted", true},
        {ArchiveStatus::skipped, false, "skipped", true},
        {ArchiveStatus::notConverted, false, "not_converted", false},
        {ArchiveStatus::inTheWay, false, "in_the_way", true},
        {ArchiveStatus::interrupted, false, "interrupted", false},
        {ArchiveStatus::notStarted, false, "not_started", false},
        {ArchiveStatus::notKept, false, "not_kept", false},
        {ArchiveStatus::toConvert, true, "would_be_converted", true},
        {ArchiveStatus::skipped, true, "would_be_skipped", true},
        {ArchiveStatus::inTheWay, true, "would_be_in_the_way", true},
        {ArchiveStatus::notConverted, true, "would_not_be_converted", false},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.name);
        // Starts from the broken record, so that only the status differs from one case to the
        // next.
        ArchiveRecord record = broken;
        record.status = c.status;
        const std::string json = batch::archiveJson(record, c.dryRun);
        // The quotes around the name matter: "converted" is also the tail of "not_converted", and
        // a search for the bare word would accept the wrong status.
        EXPECT_NE(json.find(std::string(R"("status":")") + c.name + "\""), std::string::npos) << json;
        // Finding no null means that a path was written, which has to agree with namesDwc.
        EXPECT_EQ(json.find(R"("dwc_path":null)") == std::string::npos, c.namesDwc) << json;
    }
}

// not_converted is 3 with no failed record added: the hidden directory brings its 3 archives and
// the link brings 0. The one converted archive grew from 1000 to 1610 bytes and so counts in
// larger_dwcs.
TEST(BatchJson, TheSummaryObjectCarriesTheSummarysCountsAndEveryPlacePassedOver) {
    batch::BatchSummary summary;
    summary.directoryDone();
    ArchiveRecord converted;
    converted.arcName = "a.arc";
    converted.arcBytes = 1000;
    converted.dwcBytes = 1610;
    summary.add(converted);
    summary.add(batch::PassedOver{"bbs/.stash", "a hidden \"dot\" directory", 3, true});
    summary.add(batch::PassedOver{"bbs/link", "a symbolic link", 0, false});
    // The flags are dry_run and then interrupted, as the expected object shows.
    EXPECT_EQ(batch::summaryJson(summary, false, true),
              R"({"type":"summary","dry_run":false,"interrupted":true,"converted":1,"not_converted":3,"skipped":0,)"
              R"("directories":1,"arc_bytes":1000,"dwc_bytes":1610,"larger_dwcs":1,"passed_over":[)"
              R"({"path":"bbs/.stash","reason":"a hidden \"dot\" directory","archives":3},)"
              R"({"path":"bbs/link","reason":"a symbolic link","archives":0}]})");
}

}  // namespace
