#include "batch/output_spelling.h"

#include "dos/host_folder.h"
#include "dos/output_folder.h"

namespace batch {

namespace {

// The host folder of a DOS directory ("D:" is its drive's root); empty
// inside a diskette image.
std::string hostFolderOf(const dos::Session& session, const std::string& directory) {
    return session.hostFolderText(directory.size() == 2 ? directory + "\\" : directory);
}

}  // namespace

void spellAsBesideTheirArcs(const dos::Session& session, const std::string& target, const std::string& destination,
                            const std::vector<conversion::ArchiveRun>& archives) {
    const std::string source = hostFolderOf(session, target);
    const std::string output = hostFolderOf(session, destination);
    if (source.empty() || output.empty()) return;
    const dos::HostFolder beside = dos::readHostFolder(source);
    for (const conversion::ArchiveRun& run : archives) {
        if (run.outcome.result != conversion::ArchiveResult::converted || run.outcome.replacedExisting) continue;
        const std::string dosName = run.baseName + ".DWC";
        const dos::Result<std::vector<dos::DirectoryEntry>> made = session.find(destination + "\\" + dosName, false);
        if (!made || made.value.empty()) continue;
        const std::string spelling = dos::hostNameIn(beside, dosName);
        // Refused (an entry of that name is there): it keeps its DOS name, and says so.
        if (made.value.front().longName != spelling) (void)dos::renameInHostFolder(output, made.value.front().longName, spelling);
    }
}

}  // namespace batch
