/*
 * Finds the files to pack and does the archiver's other lookups through the DOS session. sources()
 * gathers matches from DOS patterns and host paths, then drops repeats and the archive itself; the
 * resulting SourceFile entries are what openSource(), whyNotDeletable() and deleteSource() later
 * work on. The session and the two per-directory caches are guarded by mutex_: the methods that
 * lock it call addDosMatches(), addHostFile() and directoryOf(), which take no lock and count on
 * the caller holding it.
 */
#include "tools/dwc/locations.h"

#include <optional>
#include <set>
#include <utility>

#include "dos/dos_path_text.h"
#include "dos/member_name_rule.h"
#include "tools/common/program.h"

namespace tools::dwc {

namespace {

std::string reason(dos::DosError error) { return dos::describe(error); }

// The name a file is stored under: its host name when the member-name rule
// writes that as it is (a long name; an 8.3 name that shows under itself,
// "coreutil.txt" as COREUTIL.TXT), else its DOS name (an alias, or a
// collision tail, as "readme.txt" beside "README.TXT" has).
std::string memberNameOf(const std::string& dosName, const std::string& hostName) {
    const dos::MemberName name = dos::memberName(hostName);
    const bool asItIs = name.kind == dos::MemberName::Kind::longName || (name.kind == dos::MemberName::Kind::dosName && name.name == dosName);
    return asItIs ? hostName : dosName;
}

}  // namespace

ArchivePath Locations::archive(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return locateArchive(session_, name, {.defaultExtension = ".DWC", .hostFileAsGiven = false});
}

void Locations::addDosMatches(const std::string& pattern, std::vector<SourceFile>& found) const {
    auto entries = session_.find(pattern, false, true);
    const dos::PathParts parts = dos::splitLastElement(pattern);
    // "*.BAK" without a match returns quietly, so sources() may come back with an empty list;
    // other errors from the search throw even for a wildcard.
    if (entries.error == dos::DosError::noMoreFiles) {
        // A wildcard that matches nothing adds nothing; a missing file named
        // outright is an error, never silently left out.
        if (dos::hasWildcards(parts.last)) return;
        throw ToolError(pattern + ": file not found");
    }
    if (!entries) throw ToolError(pattern + ": " + reason(entries.error));
    // A bare pattern such as "*.TXT" has no directory part and is resolved against ".". The
    // resolved path goes into each entry, and directoryOf() later opens the directory by it.
    auto directory = session_.resolve(parts.directory.empty() ? "." : dos::asDirectory(parts.directory));
    if (!directory) throw ToolError(pattern + ": " + reason(directory.error));
    for (const dos::DirectoryEntry& entry : entries.value) {
        found.push_back({memberNameOf(entry.dosName, entry.longName), dos::joinPath(directory.value.dosPath, entry.dosName),
                         directory.value.dosPath, entry.dosName, entry.modified, entry.readOnly, entry.size});
    }
}

void Locations::addHostFile(const std::string& hostPath, std::vector<SourceFile>& found) const {
    auto place = session_.locateHostPath(hostPath);
    if (!place) throw ToolError(hostPath + ": " + reason(place.error));
    if (!place.value.exists) throw ToolError(hostPath + ": file not found");
    auto file = session_.resolve(place.value.dosPath);
    // A device resolves without an error, so it is turned into one here and reported by the next
    // line.
    if (file && !file.value.deviceName.empty()) file = dos::DosError::accessDenied;
    if (!file) throw ToolError(hostPath + ": " + reason(file.error));
    if (file.value.isDirectory) throw ToolError(hostPath + ": not an ordinary file");
    const std::string dosName = dos::splitLastElement(place.value.dosPath).last;
    found.push_back({memberNameOf(dosName, place.value.longName), place.value.dosPath, place.value.directory, dosName,
                     file.value.modified, file.value.readOnly, file.value.size});
}

std::vector<SourceFile> Locations::sources(const std::vector<std::string>& patterns, const ArchivePath& archive) const {
    std::lock_guard lock(mutex_);
    std::vector<SourceFile> matched;
    for (const std::string& pattern : patterns) {
        if (isHostPath(session_, pattern))
            addHostFile(pattern, matched);
        else
            addDosMatches(pattern, matched);
    }
    std::vector<SourceFile> sources;
    std::set<std::string> names;
    std::set<dos::FileIdentity> seen;
    // Seeding the set with the archive's identity makes the loop skip it like a file already
    // taken, so "*.*" in the archive's own directory does not pack the archive.
    if (auto identity = archive.exists ? session_.resolve(archive.dosPath).value.identity : std::nullopt) seen.insert(*identity);   // never into itself
    for (SourceFile& source : matched) {
        auto identity = session_.resolve({directoryOf(source), source.dosName}).value.identity;
        // Must come before the name check: with "*.TXT A.TXT" the second A.TXT is the same file
        // and is dropped, where the name check would throw. A file without an identity is held to
        // the name check alone.
        if (identity && !seen.insert(*identity).second) continue;
        // Compares the names the member-name rule yields, not the raw host names, so two different
        // files that come out alike stop the run before anything is packed.
        if (!names.insert(dos::memberName(source.memberName).name).second) throw ToolError("two files would both be stored as " + dos::printableName(source.memberName));
        sources.push_back(std::move(source));
    }
    return sources;
}

// Opens each directory once and keeps it under its path, so later files from there go through the
// same open directory. A failed open throws and is not remembered. Call with mutex_ held.
const dos::Directory& Locations::directoryOf(const SourceFile& source) const {
    auto found = directories_.find(source.directory);
    if (found != directories_.end()) return found->second;
    auto directory = session_.openDirectory(source.directory);
    if (!directory) throw ToolError(source.directory + ": " + reason(directory.error));
    return directories_.emplace(source.directory, std::move(directory.value)).first->second;
}

dos::File Locations::openSource(const SourceFile& source) const {
    std::lock_guard lock(mutex_);
    auto file = session_.open({directoryOf(source), source.dosName}, dos::OpenMode::read);
    if (!file) throw ToolError(dos::printableName(source.memberName) + ": " + reason(file.error));
    return std::move(file.value);
}

dos::File Locations::scratchFile(const std::string& directory) const {
    std::lock_guard lock(mutex_);
    auto file = session_.createScratchFile(directory);
    if (!file) throw ToolError("temporary file in " + directory + ": " + reason(file.error));
    return std::move(file.value);
}

// A path that does not resolve counts as not read-only, so false does not mean that the file
// exists.
bool Locations::isReadOnly(const std::string& dosPath) const {
    std::lock_guard lock(mutex_);
    auto there = session_.resolve(dosPath);
    return there && there.value.readOnly;
}

// Gives the reason as text, or "" when nothing is known to stand in the way. That is no promise:
// deleteSource() can still fail.
std::string Locations::whyNotDeletable(const SourceFile& source) const {
    if (source.readOnly) return "is read-only";
    std::lock_guard lock(mutex_);
    auto known = directoryTakesNoChanges_.find(source.directory);
    if (known == directoryTakesNoChanges_.end()) {
        auto directory = session_.resolve(source.directory);
        // The answer is kept per directory, so a later change of its attribute goes unnoticed. A
        // directory that does not resolve is stored as taking changes, which leaves the error to
        // the deletion itself.
        known = directoryTakesNoChanges_.emplace(source.directory, directory && directory.value.readOnly).first;
    }
    if (known->second) return "lies in a directory that does not allow changes";
    return "";
}

// A refused deletion comes back as text, so the caller can go on with other files; a directory
// that cannot be opened still throws from directoryOf().
std::string Locations::deleteSource(const SourceFile& source) const {
    std::lock_guard lock(mutex_);
    dos::DosError error = session_.deleteFile({directoryOf(source), source.dosName});
    return error == dos::DosError::none ? "" : reason(error);
}

}  // namespace tools::dwc
