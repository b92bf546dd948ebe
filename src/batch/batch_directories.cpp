#include "batch/batch_directories.h"

#include <optional>
#include <set>

#include "conversion/archive_selector.h"
#include "conversion/target_prompt.h"
#include "dos/ascii_case.h"
#include "dos/disk_image.h"
#include "dos/dos_name.h"
#include "dos/dos_path_text.h"

namespace batch {

namespace {

// "A:\" is the target "A:": the run adds the backslash itself.
std::string asTarget(std::string dosPath) {
    if (dosPath.size() == 3 && dosPath[2] == '\\') dosPath.pop_back();
    return dosPath;
}

bool isDosPathText(const std::string& text) { return text.size() >= 2 && dos::isAsciiLetter(text[0]) && text[1] == ':'; }

// The canonical DOS path of a DIR, or nothing when it names no directory
// DOS can reach.
std::optional<std::string> directoryOf(const dos::Session& session, const std::string& given, bool& notPlain) {
    if (isDosPathText(given)) {
        std::string text = given;
        if (text.size() > 3 && text.back() == '\\') text.pop_back();  // "A:\ARCS\" names A:\ARCS
        notPlain = !conversion::isPlainDosPath(text);
        if (notPlain) return std::nullopt;
        const dos::Result<dos::ResolvedPath> place = session.resolve(text);
        if (!place || !place.value.exists || !place.value.isDirectory || !place.value.deviceName.empty()) return std::nullopt;
        return place.value.dosPath;
    }
    const dos::Result<dos::HostPathInDos> place = session.locateHostPath(given);
    if (!place || !place.value.exists || place.value.dosPath.empty()) return std::nullopt;
    const dos::Result<dos::ResolvedPath> resolved = session.resolve(place.value.dosPath);
    if (!resolved || !resolved.value.isDirectory) return std::nullopt;
    return resolved.value.dosPath;
}

bool isArchiveName(const std::string& dosName) { return dosName.size() > 4 && dosName.ends_with(".ARC"); }

// Every directory at or below `directory` that holds an ARC archive, the
// directory before its subdirectories, each reached once.
void walk(const dos::Session& session, const std::string& directory, std::set<dos::FileIdentity>& seen,
          std::vector<std::string>& found) {
    const std::optional<dos::FileIdentity> identity = session.resolve(directory).value.identity;
    if (!identity || !seen.insert(*identity).second) return;
    const dos::Result<std::vector<dos::DirectoryEntry>> entries = session.find(dos::joinPath(directory, "*.*"), true);
    if (!entries) return;
    bool holdsArchives = false;
    for (const dos::DirectoryEntry& entry : entries.value) holdsArchives = holdsArchives || (!entry.isDirectory && isArchiveName(entry.dosName));
    if (holdsArchives) found.push_back(asTarget(directory));
    for (const dos::DirectoryEntry& entry : entries.value)
        if (entry.isDirectory && entry.dosName != "." && entry.dosName != "..") walk(session, dos::joinPath(directory, entry.dosName), seen, found);
}

}  // namespace

BatchDirectories findBatchDirectories(const dos::Session& session, const std::vector<std::string>& given, bool recursive) {
    BatchDirectories result;
    std::set<dos::FileIdentity> seen;
    for (const std::string& text : given) {
        if (!isDosPathText(text)) {
            if (const std::optional<dos::DiskImageFile> image = dos::diskImageAt(text)) {
                if (image->problem) result.unlisted.push_back({text, false, *image->problem});
                else result.images.push_back({text, image->path});
                continue;
            }
        }
        bool notPlain = false;
        const std::optional<std::string> directory = directoryOf(session, text, notPlain);
        if (!directory) {
            result.unlisted.push_back({text, notPlain});
        } else if (recursive) {
            walk(session, *directory, seen, result.targets);
        } else if (const std::optional<dos::FileIdentity> identity = session.resolve(*directory).value.identity;
                   !identity || seen.insert(*identity).second) {
            result.targets.push_back(asTarget(*directory));
        }
    }
    return result;
}

std::vector<std::string> archivesIn(const dos::Session& session, const std::string& target) {
    std::vector<std::string> entryLines;
    const dos::Result<std::vector<dos::DirectoryEntry>> entries = session.find(target + "\\*.*", true);
    if (entries)
        for (const dos::DirectoryEntry& entry : entries.value) entryLines.push_back(dos::nameColumns(entry.dosName));
    return conversion::archivesAmong(entryLines);
}

}  // namespace batch
