#pragma once
// The check of a new DWC archive against the ARC it came from, made before
// the copy. "DWC -T" checks only the DWC's own CRCs, which cover compressed
// bytes: it cannot see a member that never reached the archive, nor one that
// came from elsewhere (a member of the ARC named like the new archive, two
// members of one name). The DWC must hold exactly the ARC's members:
//  - the same names, as the unpacker names them (dos/member_name_rule.h);
//  - the same sizes;
//  - the same times, compared as DOS dates and times (two-second steps): the
//    DWC's time must be the stamp the ARC stores, as the local clock shows it
//    (a time in the hour skipped when summer time begins is one the clock
//    moves on, as it did when the member was unpacked); a member without a
//    date has no time to compare;
//  - contents that decode to the CRC-16 the ARC stores.
// This is the one place where kavren reads archives itself, through the DOS
// layer and the codecs, only to check. It streams: memory grows with the
// number of members, never with their sizes. Ctrl-C (console.h), pressed
// before it or while it reads, breaks it off.
//
// What a test of the DWC read of it (archive/dwc/test_record.h: each
// member's header and the CRC-16 of its decoded contents) can stand in for
// the DWC's contents, so that an archive just tested is not decoded again:
// the verdict is the same.

#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "archive/common/byte_stream.h"
#include "archive/dwc/random_access.h"
#include "archive/dwc/test_record.h"
#include "dos/session.h"
#include "services/run_services.h"

namespace services {

// The ARC and the DWC at these DOS paths compared: what differs, in one line
// ("member ABCDEFGH.IJK appears twice in the ARC"), or how many members both
// hold when they agree. An archive that cannot be opened or read is a
// difference too. `tested`: what a test read of the DWC, compared instead of
// its contents when it is a record of the very file at `dwcPath` as it is
// (its path, identity and size).
ArchiveCheck checkAgainstArc(dos::Session& session, std::string_view arcPath, std::string_view dwcPath,
                             const std::optional<archive::dwc::TestRecord>& tested = std::nullopt);

// The same over archives already open: `dwcName` is the new archive's DOS
// name ("FOO.DWC"), which no member of the ARC may bear.
ArchiveCheck compareArchives(archive::ByteSource& arc, const archive::dwc::RandomAccessSource& dwc, std::string_view dwcName);
// The same against what a test read of the DWC, in place of the DWC.
ArchiveCheck compareArchives(archive::ByteSource& arc, const std::vector<archive::dwc::TestedMember>& tested,
                             std::string_view dwcName);

}  // namespace services
