#include "services/archive_check.h"

#include <cstdio>
#include <functional>
#include <map>
#include <system_error>
#include <vector>

#include "archive/arc/archive_reader.h"
#include "archive/common/crc16.h"
#include "archive/dwc/dwc_reader.h"
#include "archive/io/dos_file_stream.h"
#include "dos/ascii_case.h"
#include "dos/dos_name.h"
#include "dos/member_name_rule.h"
#include "dos_time/dos_time.h"
#include "services/console.h"

namespace services {

namespace {

using archive::dwc::TestedMember;
using dos_time::DosDateTime;

// What a step of the check found: nothing while the archives agree.
using Difference = std::optional<std::string>;

// A member of the ARC as the unpacker wrote it.
struct ArcMember {
    std::string name;
    std::uint32_t size = 0;
    std::optional<DosDateTime> stamp;  // none for a member without a date
    std::uint16_t crc = 0;
    bool inDwc = false;
};

std::string member(std::string_view name) { return "member " + dos::printableName(name); }

std::string shown(DosDateTime stamp) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", stamp.year(), stamp.month(), stamp.day(), stamp.hour(),
                  stamp.minute(), stamp.second());
    return text;
}

std::string hex(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

const std::string kBrokenOff = "the check was broken off by Ctrl-C";

// The ARC's members in archive order, named as the unpacker names them, and
// each name's place in that order, by that name and as DOS tells names
// apart (dos::MemberName::name: "readme.txt" is README.TXT).
struct ArcContents {
    std::vector<ArcMember> members;
    std::map<std::string, std::size_t> byName;
    std::map<std::string, std::size_t> byDosName;
};

// The entries the unpacker passes over (ARC 6 information records and the
// subdirectory entries themselves) are passed over here too; any entry it
// would refuse to write means the DWC cannot hold what the ARC holds.
Difference readArc(archive::ByteSource& source, std::string_view dwcName, ArcContents& contents) {
    using archive::arc::EntryKind;
    try {
        archive::arc::ArchiveReader reader(source);
        while (auto entry = reader.next()) {
            if (entry->kind == EntryKind::information || entry->kind == EntryKind::directory) continue;
            const std::string& stored = entry->header.name;
            if (entry->kind != EntryKind::file) return member(stored) + " of the ARC is no file the unpacker writes";
            if (!entry->directory.empty()) return member(stored) + " lies in a subdirectory of the ARC";
            // Named as the unpacker writes it into the empty work directory,
            // and so as the packer stores it: every safe name in its own
            // spelling. Two names are one file when DOS sees one name.
            const dos::MemberName name = dos::memberName(stored);
            if (name.refused()) return member(stored) + " of the ARC has an unsafe name (" + name.reason + ")";
            if (dos::equalsIgnoringCase(dos::shortNameOf(name.spelling), dwcName))
                return member(name.spelling) + " of the ARC bears the name of the new archive";
            if (!contents.byDosName.emplace(name.name, contents.members.size()).second)
                return member(name.name) + " appears twice in the ARC";
            contents.byName.emplace(name.spelling, contents.members.size());
            std::optional<DosDateTime> stamp;
            if (auto time = archive::arc::unpackedTime(entry->header)) stamp = dos_time::toDosDateTime(*time);
            contents.members.push_back({name.spelling, entry->header.originalSize, stamp, entry->header.crc});
        }
    } catch (const archive::FormatError& error) {
        return std::string("the ARC cannot be read: ") + error.what();
    }
    return std::nullopt;
}

// The DWC's side: its members' headers, read one by one as the check goes
// (a reader throws archive::FormatError for one it cannot read), and the
// CRC-16 of each one's decoded contents.
struct ContentCrc {
    std::uint16_t value = 0;
    Difference failure;  // why there is none
};
struct DwcSide {
    std::size_t count = 0;
    std::function<TestedMember(std::size_t index)> member;
    std::function<ContentCrc(std::size_t index)> contentCrc;
};

// The DWC's members against the ARC's by their headers alone: names, sizes
// and times, then what the DWC lacks.
Difference compareHeaders(const DwcSide& dwc, ArcContents& arc) {
    for (std::size_t i = 0; i < dwc.count; ++i) {
        const TestedMember header = dwc.member(i);
        if (header.inDirectory) return member(header.name) + " is stored with a directory in the DWC";
        auto found = arc.byName.find(header.name);
        if (found == arc.byName.end()) {
            const dos::MemberName name = dos::memberName(header.name);
            const auto spelt = name.refused() ? arc.byDosName.end() : arc.byDosName.find(name.name);
            if (spelt == arc.byDosName.end()) return member(header.name) + " of the DWC is not in the ARC";
            return member(header.name) + " of the DWC is spelt " + dos::printableName(arc.members[spelt->second].name) +
                   " in the ARC";
        }
        ArcMember& expected = arc.members[found->second];
        if (expected.inDwc) return member(header.name) + " appears twice in the DWC";
        expected.inDwc = true;
        if (header.originalSize != expected.size)
            return member(header.name) + " is " + std::to_string(expected.size) + " bytes in the ARC but " +
                   std::to_string(header.originalSize) + " in the DWC";
        const DosDateTime time = dos_time::toDosDateTime(static_cast<std::time_t>(header.modified));
        if (expected.stamp && time != *expected.stamp)
            return member(header.name) + " is dated " + shown(*expected.stamp) + " in the ARC but " + shown(time) + " in the DWC";
    }
    for (const ArcMember& expected : arc.members)
        if (!expected.inDwc) return member(expected.name) + " of the ARC is missing from the DWC";
    return std::nullopt;
}

Difference compareContents(const DwcSide& dwc, const ArcContents& arc) {
    for (std::size_t i = 0; i < dwc.count; ++i) {
        const std::string name = dwc.member(i).name;
        const ArcMember& expected = arc.members[arc.byName.at(name)];
        const ContentCrc decoded = dwc.contentCrc(i);
        if (decoded.failure) return decoded.failure;
        if (decoded.value != expected.crc)
            return member(name) + " of the DWC holds other bytes than the ARC's (CRC " + hex(decoded.value) + ", the ARC's " +
                   hex(expected.crc) + ")";
    }
    return std::nullopt;
}

ArchiveCheck compareDwc(const DwcSide& dwc, ArcContents& arc) {
    if (Difference difference = compareHeaders(dwc, arc)) return {difference};
    if (Difference difference = compareContents(dwc, arc)) return {difference};
    return {std::nullopt, dwc.count};
}

// Takes the CRC-16 of a member's decoded bytes, and stops at Ctrl-C.
class BreakableCrcSink : public archive::ByteSink {
public:
    struct BrokenOff {};
    void write(std::span<const std::uint8_t> bytes) override {
        if (breakPending()) throw BrokenOff{};
        crc_.write(bytes);
    }
    std::uint16_t value() const { return crc_.value(); }

private:
    archive::Crc16Sink crc_;
};

ContentCrc decodedCrc(const archive::dwc::DwcReader& reader, std::uint32_t index) {
    const archive::dwc::MemberHeader header = reader.member(index);
    BreakableCrcSink decoded;
    try {
        const archive::MemberResult result = reader.extract(header, decoded);
        if (!result.ok())
            return {0, member(header.name) + " cannot be decoded from the DWC: " + dos::printableName(archive::describeFailure(result))};
    } catch (const BreakableCrcSink::BrokenOff&) {
        return {0, kBrokenOff};
    }
    return {decoded.value(), std::nullopt};
}

// An archive the DOS layer opened (on any drive, a diskette image's too),
// closed when the check is done.
dos::Result<dos::File> openArchive(dos::Session& session, std::string_view path) { return session.open(path, dos::OpenMode::read); }

std::string_view lastElement(std::string_view path) { return path.substr(path.find_last_of("\\:") + 1); }

// The record is of the file at `dwcPath` as it is now: the same path, the
// same stored file, the same size.
bool describes(const archive::dwc::TestRecord& record, dos::Session& session, std::string_view dwcPath, const dos::File& dwc) {
    const dos::Result<dos::ResolvedPath> there = session.resolve(dwcPath);
    const std::optional<dos::FileIdentity> identity = dwc.identity();
    const dos::Result<std::uint64_t> size = dwc.size();
    return there && identity && size && there.value.dosPath == record.archive && identity->device == record.device &&
           identity->entry == record.entry && size.value == record.size;
}

}  // namespace

ArchiveCheck compareArchives(archive::ByteSource& arc, const archive::dwc::RandomAccessSource& dwc, std::string_view dwcName) {
    try {
        ArcContents contents;
        if (Difference difference = readArc(arc, dwcName, contents)) return {difference};
        try {
            const archive::dwc::DwcReader reader(dwc);
            const DwcSide side{
                reader.memberCount(),
                [&](std::size_t i) {
                    const archive::dwc::MemberHeader header = reader.member(static_cast<std::uint32_t>(i));
                    return TestedMember{header.name, header.pathSize > 0, header.originalSize, header.modified, 0};
                },
                [&](std::size_t i) { return decodedCrc(reader, static_cast<std::uint32_t>(i)); }};
            return compareDwc(side, contents);
        } catch (const archive::FormatError& error) {
            return {std::string("the DWC cannot be read: ") + dos::printableName(error.what())};
        }
    } catch (const std::system_error& error) {
        return {std::string("cannot read the archives: ") + error.what()};
    }
}

ArchiveCheck compareArchives(archive::ByteSource& arc, const std::vector<TestedMember>& tested, std::string_view dwcName) {
    try {
        ArcContents contents;
        if (Difference difference = readArc(arc, dwcName, contents)) return {difference};
        const DwcSide side{tested.size(), [&](std::size_t i) { return tested[i]; },
                           [&](std::size_t i) {
                               // As decoding would: Ctrl-C stops the check at a member's first bytes.
                               if (tested[i].originalSize > 0 && breakPending()) return ContentCrc{0, kBrokenOff};
                               return ContentCrc{tested[i].contentCrc, std::nullopt};
                           }};
        return compareDwc(side, contents);
    } catch (const std::system_error& error) {
        return {std::string("cannot read the archives: ") + error.what()};
    }
}

ArchiveCheck checkAgainstArc(dos::Session& session, std::string_view arcPath, std::string_view dwcPath,
                             const std::optional<archive::dwc::TestRecord>& tested) {
    dos::Result<dos::File> arcFile = openArchive(session, arcPath);
    if (!arcFile) return {"the ARC cannot be opened: " + dos::describe(arcFile.error)};
    dos::Result<dos::File> dwcFile = openArchive(session, dwcPath);
    if (!dwcFile) return {"the DWC cannot be opened: " + dos::describe(dwcFile.error)};
    try {
        archive::DosFileSource arc(arcFile.value, 1 << 16, std::string(arcPath));
        if (tested && describes(*tested, session, dwcPath, dwcFile.value)) return compareArchives(arc, tested->members, lastElement(dwcPath));
        archive::DosFileRandomAccess dwc(dwcFile.value, std::string(dwcPath));
        return compareArchives(arc, dwc, lastElement(dwcPath));
    } catch (const std::system_error& error) {
        return {std::string("cannot read the archives: ") + error.what()};
    }
}

}  // namespace services
