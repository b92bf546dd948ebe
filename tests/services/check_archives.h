#pragma once
// Test support for the check of a new DWC against its ARC: the two archives
// of the same members, built in memory with the ARC test builder and the
// real DWC writer.

#include <string>
#include <vector>

#include "archive/arc/support/archive_builder.h"
#include "archive/dwc/dwc_writer.h"
#include "dos_time/dos_time.h"

namespace services_test {

using arc_test::Bytes;
using arc_test::bytesOf;

// A member as an archive holds it: its name, bytes and DOS stamp.
struct Member {
    std::string name;
    std::string bytes;
    dos_time::DosDateTime stamp{0x5A21, 0x6000};  // 2025-01-01 12:00:00
};

inline Bytes arcOf(const std::vector<Member>& members) {
    arc_test::ArchiveBuilder builder;
    for (const Member& member : members) {
        arc_test::RawMember raw = arc_test::storedMember(member.name, member.bytes);
        raw.date = member.stamp.date;
        raw.time = member.stamp.time;
        builder.addRaw(raw);
    }
    return builder.end().bytes();
}

// The DWC the archivers would make of the unpacked members: each file's
// time is the one the unpacker gave it from the ARC's stamp.
inline Bytes dwcOf(const std::vector<Member>& members) {
    archive::dwc::MemoryArchiveSink sink;
    archive::dwc::DwcWriter writer(sink);
    for (const Member& member : members) {
        const Bytes data = bytesOf(member.bytes);
        archive::dwc::MemoryMemberInput input(data);
        writer.add(member.name, dos_time::toUnixTime(member.stamp), input);
    }
    writer.finish(0);
    return sink.bytes();
}

}  // namespace services_test
