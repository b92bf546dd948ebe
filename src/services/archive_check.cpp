#include "services/archive_check.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "archive/arc/archive_reader.h"
#include "archive/common/crc16.h"
#include "archive/common/dos_time.h"
#include "archive/dwc/dwc_reader.h"
#include "archive/io/dos_file_stream.h"
#include "dos/ascii_case.h"
#include "dos/dos_name.h"
#include "dos/member_name_rule.h"
#include "services/console.h"

namespace services {

namespace {

using archive::DosDateTime;

// What the check found; thrown inside, returned as the line at the top.
class Difference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 1980 + (stamp.date >> 9), (stamp.date >> 5) & 0x0F,
                  stamp.date & 0x1F, stamp.time >> 11, (stamp.time >> 5) & 0x3F, (stamp.time & 0x1F) * 2);
    return text;
}

bool operator==(DosDateTime a, DosDateTime b) { return a.date == b.date && a.time == b.time; }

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
ArcContents readArc(archive::ByteSource& source, std::string_view dwcName) {
    using archive::arc::EntryKind;
    ArcContents contents;
    try {
        archive::arc::ArchiveReader reader(source);
        while (auto entry = reader.next()) {
            if (entry->kind == EntryKind::information || entry->kind == EntryKind::directory) continue;
            const std::string& stored = entry->header.name;
            if (entry->kind != EntryKind::file) throw Difference(member(stored) + " of the ARC is no file the unpacker writes");
            if (!entry->directory.empty()) throw Difference(member(stored) + " lies in a subdirectory of the ARC");
            // Named as the unpacker writes it into the empty work directory,
            // and so as the packer stores it: every safe name in its own
            // spelling. Two names are one file when DOS sees one name.
            const dos::MemberName name = dos::memberName(stored);
            if (name.refused()) throw Difference(member(stored) + " of the ARC has an unsafe name (" + name.reason + ")");
            if (dos::equalsIgnoringCase(dos::shortNameOf(name.spelling), dwcName))
                throw Difference(member(name.spelling) + " of the ARC bears the name of the new archive");
            if (!contents.byDosName.emplace(name.name, contents.members.size()).second)
                throw Difference(member(name.name) + " appears twice in the ARC");
            contents.byName.emplace(name.spelling, contents.members.size());
            std::optional<DosDateTime> stamp;
            if (auto time = archive::arc::unpackedTime(entry->header)) stamp = archive::toDosDateTime(*time);
            contents.members.push_back({name.spelling, entry->header.originalSize, stamp, entry->header.crc});
        }
    } catch (const archive::FormatError& error) {
        throw Difference(std::string("the ARC cannot be read: ") + error.what());
    }
    return contents;
}

// The DWC's members against the ARC's by their headers alone: names, sizes
// and times, then what the DWC lacks.
void compareHeaders(const archive::dwc::DwcReader& reader, ArcContents& arc) {
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        const archive::dwc::MemberHeader header = reader.member(i);
        if (header.pathSize > 0) throw Difference(member(header.name) + " is stored with a directory in the DWC");
        auto found = arc.byName.find(header.name);
        if (found == arc.byName.end()) {
            const dos::MemberName name = dos::memberName(header.name);
            const auto spelt = name.refused() ? arc.byDosName.end() : arc.byDosName.find(name.name);
            if (spelt == arc.byDosName.end()) throw Difference(member(header.name) + " of the DWC is not in the ARC");
            throw Difference(member(header.name) + " of the DWC is spelt " + dos::printableName(arc.members[spelt->second].name) +
                             " in the ARC");
        }
        ArcMember& expected = arc.members[found->second];
        if (expected.inDwc) throw Difference(member(header.name) + " appears twice in the DWC");
        expected.inDwc = true;
        if (header.originalSize != expected.size)
            throw Difference(member(header.name) + " is " + std::to_string(expected.size) + " bytes in the ARC but " +
                             std::to_string(header.originalSize) + " in the DWC");
        const DosDateTime time = archive::toDosDateTime(static_cast<std::time_t>(header.modified));
        if (expected.stamp && !(time == *expected.stamp))
            throw Difference(member(header.name) + " is dated " + shown(*expected.stamp) + " in the ARC but " + shown(time) +
                             " in the DWC");
    }
    for (const ArcMember& expected : arc.members)
        if (!expected.inDwc) throw Difference(member(expected.name) + " of the ARC is missing from the DWC");
}

// Takes the CRC-16 of a member's decoded bytes, and stops at Ctrl-C.
class CrcSink : public archive::ByteSink {
public:
    void write(std::span<const std::uint8_t> bytes) override {
        if (breakPending()) throw Difference("the check was broken off by Ctrl-C");
        crc_.update(bytes);
    }
    std::uint16_t value() const { return crc_.value(); }

private:
    archive::Crc16 crc_;
};

std::string hex(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

void compareContents(const archive::dwc::DwcReader& reader, const ArcContents& arc) {
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        const archive::dwc::MemberHeader header = reader.member(i);
        const ArcMember& expected = arc.members[arc.byName.at(header.name)];
        CrcSink decoded;
        const archive::MemberResult result = reader.extract(header, decoded);
        if (!result.ok())
            throw Difference(member(header.name) + " cannot be decoded from the DWC: " + dos::printableName(archive::describeFailure(result)));
        if (decoded.value() != expected.crc)
            throw Difference(member(header.name) + " of the DWC holds other bytes than the ARC's (CRC " + hex(decoded.value()) +
                             ", the ARC's " + hex(expected.crc) + ")");
    }
}

// An archive the DOS layer opened (on any drive, a diskette image's too),
// closed when the check is done.
dos::File openArchive(dos::Session& session, std::string_view path, std::string_view which) {
    dos::Result<dos::File> opened = session.open(path, dos::OpenMode::read);
    if (!opened) throw Difference("the " + std::string(which) + " cannot be opened: " + dos::describe(opened.error));
    return std::move(opened.value);
}

std::string_view lastElement(std::string_view path) { return path.substr(path.find_last_of("\\:") + 1); }

}  // namespace

std::optional<std::string> compareArchives(archive::ByteSource& arc, const archive::dwc::RandomAccessSource& dwc, std::string_view dwcName) {
    try {
        ArcContents contents = readArc(arc, dwcName);
        try {
            archive::dwc::DwcReader reader(dwc);
            compareHeaders(reader, contents);
            compareContents(reader, contents);
        } catch (const archive::FormatError& error) {
            throw Difference(std::string("the DWC cannot be read: ") + dos::printableName(error.what()));
        }
    } catch (const Difference& difference) {
        return difference.what();
    } catch (const std::system_error& error) {
        return std::string("cannot read the archives: ") + error.what();
    }
    return std::nullopt;
}

std::optional<std::string> differenceFromArc(dos::Session& session, std::string_view arcPath, std::string_view dwcPath) {
    try {
        dos::File arcFile = openArchive(session, arcPath, "ARC");
        dos::File dwcFile = openArchive(session, dwcPath, "DWC");
        archive::DosFileSource arc(arcFile, 1 << 16, std::string(arcPath));
        archive::DosFileRandomAccess dwc(dwcFile, std::string(dwcPath));
        return compareArchives(arc, dwc, lastElement(dwcPath));
    } catch (const Difference& difference) {
        return difference.what();
    } catch (const std::system_error& error) {
        return std::string("cannot read the archives: ") + error.what();
    }
}

}  // namespace services
