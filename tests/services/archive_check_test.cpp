// The check of a new DWC against its ARC, in process: archives built in
// memory with the ARC test builder and the real DWC writer, compared by the
// real codecs.

#include "services/archive_check.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "archive/common/crc16.h"
#include "archive/dwc/dwc_reader.h"
#include "archive/dwc/dwc_writer.h"
#include "dos_time/dos_time.h"
#include "services/check_archives.h"
#include "services/console.h"
#include "support/time_zone.h"

namespace {

using arc_test::Bytes;
using arc_test::bytesOf;
using services_test::Member;
using services_test::arcOf;
using services_test::dwcOf;

using testing_support::TimeZone;

std::optional<std::string> compare(const Bytes& arc, const Bytes& dwc, const std::string& dwcName = "BASE.DWC") {
    archive::MemorySource arcSource(arc);
    archive::dwc::MemoryRandomAccess dwcSource(dwc);
    return services::compareArchives(arcSource, dwcSource, dwcName).difference;
}

// What DWC -T records of a DWC that passes its test: each member's header
// and the CRC-16 of its decoded contents; nothing for one that fails.
std::optional<std::vector<archive::dwc::TestedMember>> testedOf(const Bytes& dwc) {
    try {
        archive::dwc::MemoryRandomAccess source(dwc);
        archive::dwc::DwcReader reader(source);
        std::vector<archive::dwc::TestedMember> tested;
        for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
            const archive::dwc::MemberHeader header = reader.member(i);
            archive::Crc16Sink contents;
            if (!reader.extract(header, contents).ok()) return std::nullopt;
            tested.push_back({header.name, header.pathSize > 0, header.originalSize, header.modified, contents.value()});
        }
        return tested;
    } catch (const archive::FormatError&) {
        return std::nullopt;
    }
}

std::optional<std::string> compareTested(const Bytes& arc, const std::vector<archive::dwc::TestedMember>& tested) {
    archive::MemorySource arcSource(arc);
    return services::compareArchives(arcSource, tested, "BASE.DWC").difference;
}

const std::vector<Member> kMembers{{"README.TXT", "read me\r\n"}, {"EMPTY", ""}, {"DATA.BIN", std::string(3000, '\x90')}};

TEST(ArchiveCheck, EachDifferenceIsNamedInOneLine) {
    const TimeZone utc("UTC");
    std::vector<Member> otherTime = kMembers;
    otherTime[0].stamp.time = static_cast<std::uint16_t>(otherTime[0].stamp.time + 1);  // two seconds later
    std::vector<Member> otherBytes = kMembers;
    otherBytes[2].bytes[1500] = 'x';
    std::vector<Member> longer = kMembers;
    longer[0].bytes += "more";
    std::vector<Member> withExtra = kMembers;
    withExtra.push_back({"EXTRA.TXT", "not in the ARC"});
    std::vector<Member> twiceInArc = kMembers;
    twiceInArc.push_back({"readme.txt", "another"});
    std::vector<Member> named = kMembers;
    named.push_back({"BASE.DWC", "the user's own file"});
    std::vector<Member> namedLower = kMembers;
    namedLower.push_back({"base.dwc", "the user's own file"});
    struct Case {
        const char* name;
        Bytes arc;
        Bytes dwc;
        std::optional<std::string> difference;
    };
    const Case cases[] = {
        {"the same members", arcOf(kMembers), dwcOf(kMembers), std::nullopt},
        {"the same members in another order", arcOf(kMembers), dwcOf({kMembers[2], kMembers[0], kMembers[1]}), std::nullopt},
        {"lower-case names in both", arcOf({{"readme.txt", "x"}}), dwcOf({{"readme.txt", "x"}}), std::nullopt},
        {"long names in both", arcOf({{"name.tar.gz", "x"}}), dwcOf({{"name.tar.gz", "x"}}), std::nullopt},
        {"a spelling lost", arcOf({{"readme.txt", "x"}}), dwcOf({{"README.TXT", "x"}}),
         "member README.TXT of the DWC is spelt readme.txt in the ARC"},
        {"a spelling changed", arcOf({{"README.TXT", "x"}}), dwcOf({{"ReadMe.txt", "x"}}),
         "member ReadMe.txt of the DWC is spelt README.TXT in the ARC"},
        {"no members in either", arcOf({}), dwcOf({}), std::nullopt},
        {"a member missing", arcOf(kMembers), dwcOf({kMembers[0], kMembers[2]}), "member EMPTY of the ARC is missing from the DWC"},
        {"a member too many", arcOf(kMembers), dwcOf(withExtra), "member EXTRA.TXT of the DWC is not in the ARC"},
        {"another size", arcOf(kMembers), dwcOf(longer), "member README.TXT is 9 bytes in the ARC but 13 in the DWC"},
        {"another time", arcOf(kMembers), dwcOf(otherTime),
         "member README.TXT is dated 2025-01-01 12:00:00 in the ARC but 2025-01-01 12:00:02 in the DWC"},
        {"other bytes of the same size", arcOf(kMembers), dwcOf(otherBytes),
         "member DATA.BIN of the DWC holds other bytes than the ARC's"},
        {"two members of one name in the ARC", arcOf(twiceInArc), dwcOf(kMembers), "member README.TXT appears twice in the ARC"},
        {"two members of one name in the DWC", arcOf(kMembers), dwcOf({kMembers[0], kMembers[1], kMembers[2], kMembers[0]}),
         "member README.TXT appears twice in the DWC"},
        {"a member named like the new archive", arcOf(named), dwcOf(kMembers), "member BASE.DWC of the ARC bears the name of the new archive"},
        {"a member named like the new archive in lower case", arcOf(namedLower), dwcOf(kMembers),
         "member base.dwc of the ARC bears the name of the new archive"},
        {"a member the unpacker refuses", arcOf({{"..\\EVIL.TXT", "x"}}), dwcOf({}), "member ..\\EVIL.TXT of the ARC has an unsafe name (holds a path)"},
        {"no ARC", bytesOf("no archive at all"), dwcOf(kMembers), "the ARC cannot be read: "},
        {"no DWC", arcOf(kMembers), bytesOf("no archive at all, only some words to read"), "the DWC cannot be read: not a DWC archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> difference = compare(c.arc, c.dwc);
        // What a test read of the DWC stands in for it with the same verdict.
        if (const auto tested = testedOf(c.dwc)) {
            EXPECT_EQ(compareTested(c.arc, *tested), difference);
        }
        if (!c.difference) {
            EXPECT_FALSE(difference) << *difference;
            // Archives that agree are told by how many members both hold.
            archive::MemorySource arcSource(c.arc);
            archive::dwc::MemoryRandomAccess dwcSource(c.dwc);
            EXPECT_EQ(services::compareArchives(arcSource, dwcSource, "BASE.DWC").members, testedOf(c.dwc)->size());
            continue;
        }
        ASSERT_TRUE(difference);
        EXPECT_EQ(difference->rfind(*c.difference, 0), 0u) << *difference;
        EXPECT_EQ(difference->find('\n'), std::string::npos);
    }
}

// A long name of the new archive's stem shows under its name in the work
// directory (the alias hash covers the stem alone), where the packer would
// take it for the archive.
TEST(ArchiveCheck, AMemberWhoseAliasIsTheNewArchivesNameIsADifference) {
    const std::vector<Member> members{{"My Stuff.dwc", "an older archive"}, {"A.TXT", "a"}};
    EXPECT_EQ(compare(arcOf(members), dwcOf({members[1]}), "MY_S~PLG.DWC"),
              "member My Stuff.dwc of the ARC bears the name of the new archive");
    EXPECT_EQ(compare(arcOf({members[1]}), dwcOf({members[1]}), "MY_S~PLG.DWC"), std::nullopt);
}

// A member without a date (date field 0) has its file's own time; there is
// nothing to compare.
TEST(ArchiveCheck, AMemberWithoutADateHasNoTimeToCompare) {
    const TimeZone utc("UTC");
    std::vector<Member> arc{{"NODATE.TXT", "x", {0, 0}}};
    std::vector<Member> dwc{{"NODATE.TXT", "x", {0x5A21, 0x6000}}};
    EXPECT_FALSE(compare(arcOf(arc), dwcOf(dwc)));
}

// In the hour that summer time skips, the ARC's stamp names a time the local
// clock never shows: the unpacked file got the moment the clock moves it on
// to, and the DWC that time. That is agreement; a DWC an hour off is not.
TEST(ArchiveCheck, ATimeInTheSkippedHourOfSummerTimeAgrees) {
    const TimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    // 2021-03-28 02:30:00, when the clocks of CET went from 02:00 to 03:00.
    const dos_time::DosDateTime skipped{static_cast<std::uint16_t>((41 << 9) | (3 << 5) | 28),
                                       static_cast<std::uint16_t>((2 << 11) | (30 << 5))};
    const dos_time::DosDateTime shown = dos_time::toDosDateTime(dos_time::toUnixTime(skipped));
    ASSERT_FALSE(shown.time == skipped.time) << "the zone has no skipped hour here";
    const std::vector<Member> members{{"SPRING.TXT", "forward", skipped}};
    EXPECT_FALSE(compare(arcOf(members), dwcOf(members)));

    archive::dwc::MemoryArchiveSink sink;
    archive::dwc::DwcWriter writer(sink);
    const Bytes data = bytesOf("forward");
    archive::dwc::MemoryMemberInput input(data);
    writer.add("SPRING.TXT", dos_time::toUnixTime(skipped) + 3600, input);
    writer.finish(0);
    const std::optional<std::string> difference = compare(arcOf(members), sink.bytes());
    ASSERT_TRUE(difference);
    EXPECT_NE(difference->find("is dated 2021-03-28 "), std::string::npos) << *difference;
}

TEST(ArchiveCheck, CtrlCBreaksTheCheckOff) {
    const services::Console console;  // catches Ctrl-C from now on
    std::raise(SIGINT);
    ASSERT_TRUE(services::breakPending());
    const std::optional<std::string> difference = compare(arcOf(kMembers), dwcOf(kMembers));
    const std::optional<std::string> againstTested = compareTested(arcOf(kMembers), testedOf(dwcOf(kMembers)).value());
    services::clearBreak();
    ASSERT_TRUE(difference);
    EXPECT_EQ(*difference, "the check was broken off by Ctrl-C");
    EXPECT_EQ(againstTested, difference) << "against what a test read";
}

}  // namespace
