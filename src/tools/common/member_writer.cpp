/*
 * Decides whether a stored member may be written into the current directory, and puts its decoded
 * data there through a staged file. The constructor fixes the directory for the whole run;
 * target() then looks the name up and asks refusalToWrite, and write() carries out the target it
 * is given. write() does not look at the refusal, so the caller must. The two share written_ and
 * longNames_: what write() records there lets target() tell this run's files from those that stood
 * there before.
 */
#include "tools/common/member_writer.h"

#include "archive/io/dos_file_stream.h"
#include "dos/dos_path_text.h"
#include "dos/staged_file.h"
#include "tools/common/program.h"
#include "tools/common/write_refusal.h"

namespace tools {

namespace {

}  // namespace

MemberWriter::MemberWriter(dos::Session& session, Options options) : session_(session), options_(options) {
    auto directory = session_.openDirectory(".");
    if (!directory) throw ToolError("current directory: " + dos::describe(directory.error));
    directory_ = std::move(directory.value);
    auto here = session_.resolve(directory_.dosPath());
    // A directory that cannot be resolved counts as one that takes no new entries.
    takesNewEntries_ = here && !here.value.readOnly;
}

std::optional<MemberWriter::Existing> MemberWriter::existingDosName(const std::string& name) const {
    auto resolved = session_.resolve({directory_, name});
    if (!resolved || !resolved.value.exists) return std::nullopt;
    return Existing{resolved.value.isDirectory, resolved.value.readOnly, name, resolved.value.identity};
}

std::optional<MemberWriter::Existing> MemberWriter::existingLongName(const std::string& name) const {
    if (!longNames_) {
        longNames_.emplace();
        auto entries = session_.find(dos::joinPath(directory_.dosPath(), "*.*"), true, true);
        // noMoreFiles only means an empty directory, which gives an empty listing and is no
        // failure.
        if (!entries && entries.error != dos::DosError::noMoreFiles) throw ToolError("current directory: " + dos::describe(entries.error));
        for (const dos::DirectoryEntry& entry : entries.value) {
            // The identity is left out here, so that target() looks it up only for an entry that a
            // member's name really meets.
            if (entry.dosName != "." && entry.dosName != "..") (*longNames_)[entry.longName] = Existing{entry.isDirectory, entry.readOnly, entry.dosName, std::nullopt};
        }
    }
    auto found = longNames_->find(name);
    if (found == longNames_->end()) return std::nullopt;
    return found->second;
}

MemberWriter::Target MemberWriter::target(std::string_view storedName) const {
    Target target{dos::memberName(storedName), dos::printableName(storedName), {}, false, true};
    if (target.name.refused()) {
        target.refusal = "unsafe name (" + target.name.reason + "), not written";
        return target;
    }
    target.shown = dos::printableName(target.name.name);
    const bool longName = target.name.kind == dos::MemberName::Kind::longName;
    WriteTarget there;
    if (auto entry = longName ? existingLongName(target.name.name) : existingDosName(target.name.name)) {
        target.isNew = false;
        // When an archive holds the same name twice, the second member finds the first one's file
        // here and may replace it at commit even without overwrite.
        target.replacesOwn = written_.count(target.name.name) > 0;
        // A long name this run wrote has no DOS name on record, so its identity stays unknown.
        if (!entry->identity && !entry->dosName.empty()) entry->identity = session_.resolve({directory_, entry->dosName}).value.identity;
        there = {.exists = true, .isDirectoryOrDevice = entry->isDirectory, .readOnly = entry->readOnly, .identity = entry->identity,
                 .writtenThisRun = target.replacesOwn};
    }
    const WriteContext context{.archive = options_.archive, .overwrite = options_.overwrite, .directoryTakesNewEntries = takesNewEntries_};
    if (auto refusal = refusalToWrite(there, context)) target.refusal = *refusal;
    return target;
}

archive::MemberResult MemberWriter::write(const Target& target, std::optional<std::time_t> modified, const Decode& decode) {
    // A file that stands under the member's DOS name is written over under
    // that name, and keeps its spelling.
    const bool longName = target.name.kind == dos::MemberName::Kind::longName;
    auto staged = session_.stageFile(longName || target.isNew ? dos::Named::longName(directory_, target.name.spelling)
                                                              : dos::Named(directory_, target.name.name));
    if (!staged) throw ToolError(dos::describe(staged.error));
    archive::DosFileSink sink(staged.value->file());
    archive::MemberResult result = decode(sink);
    // Returning before the commit leaves the target as it was and the name out of written_.
    if (!result.ok()) return result;
    // Flushed before the commit, so that the staged file is complete when it takes the target's
    // name.
    sink.flush();
    // A file that appeared meanwhile under a name that was free is left alone.
    staged.value->commit({.modified = modified, .durable = options_.durable, .mayReplace = options_.overwrite || target.replacesOwn});
    // Recorded only after the commit: a member that failed gives a later one of its name no right
    // to replace a file.
    written_.insert(target.name.name);
    // The directory is not listed again, so a later member of this name finds the file only
    // through this entry.
    if (longName && longNames_) (*longNames_)[target.name.name] = Existing{false, false, "", std::nullopt};
    return result;
}

}  // namespace tools
