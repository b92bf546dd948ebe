#include "tools/pkunpak/unpacker.h"

#include <system_error>

#include "archive/common/byte_stream.h"
#include "archive/io/file_stream.h"
#include "dos/member_name_rule.h"
#include "dos/staged_file.h"
#include "tools/common/host_file.h"
#include "tools/common/member_name.h"
#include "tools/common/write_refusal.h"

namespace pkunpak {

namespace {

using archive::arc::ArchiveError;
using archive::DiscardingSink;
using archive::arc::Entry;
using archive::arc::EntryKind;
using archive::arc::MemberResult;

constexpr std::size_t kWriteBuffer = 1 << 18;

std::string describeFailure(const MemberResult& result) {
    std::string status = archive::arc::describe(result.status);
    if (result.message.empty() || result.message == status) return status;
    return status + " (" + result.message + ")";
}

}  // namespace

std::string shownMemberName(const Entry& entry) {
    std::string name = dos::printableName(entry.header.name);
    return entry.directory.empty() ? name : dos::printableName(entry.directory) + "\\" + name;
}

Unpacker::Unpacker(dos::Session& session, std::ostream& out, UnpackOptions options)
    : session_(session), out_(out), options_(std::move(options)),
      directory_(session.hostCurrentDirectory()),
      archive_(tools::identityOf(options_.archiveFd)),
      selection_(options_.patterns) {}

int Unpacker::run(archive::ByteSource& archive, const std::string& archiveName) {
    archive::arc::ArchiveReader reader(archive);
    bool allGood = true;
    std::size_t selectedCount = 0;
    try {
        while (auto entry = reader.next()) {
            if (entry->kind == EntryKind::information || entry->kind == EntryKind::directory) continue;
            if (!selection_.selects(entry->header.name)) continue;
            ++selectedCount;
            bool ok = options_.testOnly ? testMember(reader, *entry) : extractMember(reader, *entry);
            allGood = allGood && ok;
        }
    } catch (const ArchiveError& error) {
        out_ << archiveName << ": " << (error.reason() == ArchiveError::Reason::truncated ? "truncated archive: " : "") << error.what() << '\n';
        if (error.reason() == ArchiveError::Reason::notArc) return kNotAnArchive;
        allGood = false;
    }
    for (const std::string& note : reader.notes()) out_ << "Warning: " << archiveName << ": " << note << '\n';
    if (selectedCount == 0 && !selection_.selectsAll()) {
        out_ << archiveName << ": no member matches\n";
        allGood = false;
    }
    return allGood ? 0 : 1;
}

bool Unpacker::fail(const std::string& shownName, const std::string& reason) {
    out_ << shownName << ": " << reason << '\n';
    return false;
}

bool Unpacker::testMember(archive::arc::ArchiveReader& reader, const Entry& entry) {
    DiscardingSink sink;
    MemberResult result = reader.extract(sink);
    if (!result.ok()) return fail("Testing " + shownMemberName(entry), describeFailure(result));
    out_ << "Testing " << shownMemberName(entry) << " (" << archive::arc::methodName(entry.header.method) << ") OK\n";
    return true;
}

bool Unpacker::extractMember(archive::arc::ArchiveReader& reader, const Entry& entry) {
    const std::string shown = shownMemberName(entry);
    if (entry.kind != EntryKind::file) {
        DiscardingSink sink;
        return fail(shown, describeFailure(reader.extract(sink)) + ", not written");
    }
    if (!entry.directory.empty()) return fail(shown, "in a subdirectory of the archive, not written");
    dos::NameCheck name = dos::checkMemberName(entry.header.name);
    if (!name.dosName) return fail(shown, "unsafe name (" + name.reason + "), not written");
    const std::string& dosName = *name.dosName;
    const std::string shownDosName = dos::printableName(dosName);  // CP437 letters escaped too

    auto target = session_.resolve(dosName);
    if (!target) return fail(shownDosName, dos::describe(target.error) + ", not written");
    const bool replacingOwn = written_.count(dosName) > 0;
    const tools::WriteTarget there{.exists = target.value.exists,
                                   .isDirectoryOrDevice = target.value.isDirectory || !target.value.deviceName.empty(),
                                   .readOnly = target.value.exists && tools::isReadOnlyFile(target.value.hostPath),
                                   .identity = target.value.exists ? tools::identityOf(target.value.hostPath) : std::nullopt,
                                   .writtenThisRun = replacingOwn};
    const tools::WriteContext context{.archive = archive_, .overwrite = options_.overwrite,
                                      .directoryTakesNewEntries = tools::directoryTakesNewEntries(directory_)};
    if (auto refusal = tools::refusalToWrite(there, context)) return fail(shownDosName, *refusal);

    try {
        dos::StagedFile staged(target.value.hostPath);
        archive::FileSink sink(staged.fd(), kWriteBuffer);
        MemberResult result = reader.extract(sink);
        if (!result.ok()) return fail(shownDosName, describeFailure(result) + ", not written");
        sink.flush();
        // A file that appeared meanwhile under a name that was free is left alone.
        staged.commit({.modified = archive::arc::unpackedTime(entry.header), .durable = false, .mayReplace = replacingOwn || options_.overwrite});
    } catch (const std::system_error& error) {
        return fail(shownDosName, std::string(error.what()) + ", not written");
    }
    if (replacingOwn) out_ << "Warning: " << shownDosName << " replaces the earlier member of the same name\n";
    written_.insert(dosName);
    out_ << "Extracting " << shownDosName << " (" << archive::arc::methodName(entry.header.method) << ") OK\n";
    return true;
}

}  // namespace pkunpak
