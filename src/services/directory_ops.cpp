/*
 * Puts questions and changes to the DOS session and turns a refusal into a RunError, a plain false
 * or an empty optional, so callers handle no DOS error codes themselves. deleteMatching and
 * anyMatching complete their pattern with completeFileName before the search, while the other
 * functions hand their path on as given. Nothing is kept between calls.
 */
#include "services/directory_ops.h"

#include "dos/dos_path_text.h"
#include "services/dos_error_mapping.h"
#include "services/file_name.h"
#include "services/run_error.h"

namespace services {

void deleteMatching(dos::Session& session, std::string_view pattern, std::source_location where) {
    std::string fullPattern = completeFileName(session, pattern, true, where);
    auto matches = session.find(fullPattern, false);
    if (!matches || matches.value.empty()) throw RunError(fileNotFound, where);

    // The full path for each delete is this prefix plus the entry's name, so the last backslash is
    // kept: "C:\WORK\*.DWC" gives "C:\WORK\".
    std::string directory = fullPattern.substr(0, fullPattern.find_last_of('\\') + 1);
    for (const dos::DirectoryEntry& entry : matches.value) {
        dos::DosError error = session.deleteFile(directory + entry.dosName);
        if (error != dos::DosError::none) throw RunError(deleteError(error), where);
    }
}

bool anyMatching(const dos::Session& session, std::string_view pattern, std::source_location where) {
    auto matches = session.find(completeFileName(session, pattern, true, where), false);
    return matches && !matches.value.empty();
}

std::optional<std::string> earlierRunFilesIn(const dos::Session& session, std::string_view directory) {
    const auto listed = session.find(dos::joinPath(directory, "*.*"), false);
    const auto temporaries = session.countTemporaryFiles(directory);
    // A listing or count that fails weighs the same as an empty one; either source alone is enough
    // to report the folder.
    if (!(listed && !listed.value.empty()) && !(temporaries && temporaries.value > 0)) return std::nullopt;
    return session.hostFolderText(directory);
}

// Compares the exact error, because a search that failed for another reason must not pass for an
// empty directory.
bool findsNothing(const dos::Session& session, std::string_view pattern) { return session.find(pattern, true).error == dos::DosError::noMoreFiles; }

void changeDirectory(dos::Session& session, std::string_view path, std::source_location where) {
    dos::DosError error = session.changeDirectory(path);
    if (error != dos::DosError::none) throw RunError(changeDirectoryError(error), where);
}

}  // namespace services
