/*
 * Turns each selected member into one line of output and one Failure. run() walks the entries and
 * hands each to extractMember() or testMember(), which have the reader unpack the entry it has
 * just returned, so a member is dealt with before next() is called again. The Failure values reach
 * ExitStatus in archive order, because the first with a reason of its own decides the status. A
 * failed member does not end the walk; an ArchiveError does, though the notes still follow unless
 * the input was no ARC file.
 */
#include "tools/pkunpak/unpacker.h"

#include <system_error>

#include "dos/member_name_rule.h"
#include "tools/common/member_writer.h"
#include "tools/common/program.h"
#include "tools/pkunpak/failure.h"

namespace tools::pkunpak {

namespace {

using archive::DiscardingSink;
using archive::MemberResult;
using archive::arc::ArchiveError;
using archive::arc::ArchiveReader;
using archive::arc::Entry;
using archive::arc::EntryKind;

// A member's line: why it failed, or that it is done.
Failure fail(Output& out, const std::string& shownName, const std::string& reason, Failure failure = Failure::other) {
    out << shownName << ": " << reason << '\n';
    return failure;
}

Failure failedMember(Output& out, const std::string& shownName, const MemberResult& result, const std::string& after = "") {
    return fail(out, shownName, describeMemberFailure(result) + after, failureOf(result.status));
}

Failure done(Output& out, const std::string& verb, const std::string& shownName, const Entry& entry) {
    out << verb << ' ' << shownName << " (" << archive::arc::methodName(entry.header.method) << ") OK\n";
    return Failure::none;
}

Failure testMember(ArchiveReader& reader, const Entry& entry, Output& out) {
    DiscardingSink sink;
    const MemberResult result = reader.extract(sink);
    if (!result.ok()) return failedMember(out, "Testing " + shownMemberName(entry), result);
    return done(out, "Testing", shownMemberName(entry), entry);
}

Failure extractMember(ArchiveReader& reader, const Entry& entry, MemberWriter& writer, Output& out) {
    const std::string shown = shownMemberName(entry);
    // run() has already dropped information and directory entries, so what arrives here is a kind
    // the reader cannot unpack. Extracting into a sink that discards everything yields the
    // reader's own reason for the line.
    if (entry.kind != EntryKind::file) {
        DiscardingSink sink;
        return failedMember(out, shown, reader.extract(sink), ", not written");
    }
    if (!entry.directory.empty()) return fail(out, shown, "in a subdirectory of the archive, not written");
    const MemberWriter::Target target = writer.target(entry.header.name);
    if (!target.refusal.empty()) return fail(out, target.shown, target.refusal);
    // A file that cannot be written fails this member alone: both kinds of exception become its
    // line, and the walk goes on with the next member.
    try {
        const MemberResult result =
            writer.write(target, archive::arc::unpackedTime(entry.header), [&](archive::ByteSink& sink) { return reader.extract(sink); });
        if (!result.ok()) return failedMember(out, target.shown, result, ", not written");
    } catch (const std::system_error& error) {
        return fail(out, target.shown, std::string(error.what()) + ", not written");
    } catch (const ToolError& error) {
        return fail(out, target.shown, std::string(error.what()) + ", not written");
    }
    // Comes after the write has succeeded, so a failed replacement is not announced as one.
    if (target.replacesOwn) out << "Warning: " << target.shown << " replaces the earlier member of the same name\n";
    return done(out, "Extracting", target.shown, entry);
}

}  // namespace

std::string shownMemberName(const Entry& entry) {
    std::string name = dos::printableName(entry.header.name);
    return entry.directory.empty() ? name : dos::printableName(entry.directory) + "\\" + name;
}

// The selection is built from options_, not from the parameter, which has been moved from by then.
// This relies on options_ being declared before selection_ in the class, since members are
// initialized in that order.
Unpacker::Unpacker(dos::Session& session, Output& out, UnpackOptions options)
    : session_(session), out_(out), options_(std::move(options)), selection_(options_.patterns) {}

int Unpacker::run(archive::ByteSource& archive, const std::string& archiveName) {
    ArchiveReader reader(archive);
    std::optional<MemberWriter> writer;
    // One writer serves the whole walk. Its absence is also what makes the loop below test members
    // instead of extracting them.
    if (!options_.testOnly) writer.emplace(session_, MemberWriter::Options{.archive = options_.archive, .overwrite = options_.overwrite});
    ExitStatus status;
    std::size_t selectedCount = 0;
    try {
        while (auto entry = reader.next()) {
            if (entry->kind == EntryKind::information || entry->kind == EntryKind::directory) continue;
            // Patterns are matched against the bare name, without the subdirectory that
            // shownMemberName() puts in front.
            if (!selection_.selects(entry->header.name)) continue;
            // Counted before the outcome is known: a member that matched but failed must not lead
            // to "no member matches" below.
            ++selectedCount;
            status.add(writer ? extractMember(reader, *entry, *writer, out_) : testMember(reader, *entry, out_));
        }
    } catch (const ArchiveError& error) {
        // No ARC file at all is an archive that cannot be read: one error line and status 2.
        if (error.reason() == ArchiveError::Reason::notArc) throw ToolError::archiveMissing(archiveName + ": " + error.what());
        out_ << archiveName << ": " << (error.reason() == ArchiveError::Reason::truncated ? "truncated archive: " : "") << error.what() << '\n';
        status.add(failureOf(error.reason()));
    }
    for (const std::string& note : reader.notes()) out_ << "Warning: " << archiveName << ": " << note << '\n';
    // Without patterns, an archive that holds no members is no failure.
    if (selectedCount == 0 && !selection_.selectsAll()) {
        out_ << archiveName << ": no member matches\n";
        status.add(Failure::other);
    }
    return status.value();
}

}  // namespace tools::pkunpak
