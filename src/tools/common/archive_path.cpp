#include "tools/common/archive_path.h"

#include <sys/stat.h>

#include <cctype>

#include "tools/common/host_file.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

ArchivePath hostArchive(const std::string& argument, const ArchiveNaming& naming) {
    const std::string withExtension = withDefaultExtension(argument, naming.defaultExtension);
    std::string lowerCase = argument;
    for (char c : naming.defaultExtension) lowerCase += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct stat info {};
    auto exists = [&info](const std::string& path) { return stat(path.c_str(), &info) == 0; };
    std::string chosen = withExtension;
    if (withExtension != argument) {
        if (naming.hostFileAsGiven && exists(argument) && S_ISREG(info.st_mode)) {
            chosen = argument;
        } else if (!exists(withExtension) && exists(lowerCase)) {
            chosen = lowerCase;
        }
    }
    const bool found = exists(chosen);
    if (found && !S_ISREG(info.st_mode)) throw ArchiveNotFound(chosen + ": not an ordinary file");
    return {chosen, "", fs::absolute(chosen), found};
}

}  // namespace

std::string withDefaultExtension(std::string_view name, std::string_view extension) {
    std::size_t lastElement = name.find_last_of("\\/:");
    std::string_view last = name.substr(lastElement == std::string_view::npos ? 0 : lastElement + 1);
    if (last == "." || last == ".." || last.find('.') != std::string_view::npos) return std::string(name);
    return std::string(name) + std::string(extension);
}

bool isHostPath(const dos::Session& session, const std::string& argument) {
    if (!session.beganRun()) return false;
    struct stat info {};
    return argument.find('/') != std::string::npos || (lstat(argument.c_str(), &info) == 0 && !S_ISDIR(info.st_mode));
}

ArchivePath locateArchive(const dos::Session& session, const std::string& argument, const ArchiveNaming& naming) {
    if (isHostPath(session, argument)) return hostArchive(argument, naming);
    const std::string named = withDefaultExtension(argument, naming.defaultExtension);
    auto resolved = session.resolve(named);
    if (!resolved) throw ArchiveNotFound(named + ": " + dos::describe(resolved.error));
    if (!resolved.value.deviceName.empty() || resolved.value.isDirectory) throw ArchiveNotFound(named + ": not a file name for an archive");
    return {named, resolved.value.dosPath, resolved.value.hostPath, resolved.value.exists};
}

UniqueFd openArchive(const ArchivePath& archive, const std::string& shownName) {
    if (!archive.exists) throw ArchiveNotFound(shownName + ": archive not found");
    auto fd = openOrdinaryFile(archive.hostPath);
    if (!fd) throw ArchiveNotFound(shownName + ": " + (fd.error == dos::DosError::fileNotFound ? "archive not found" : dos::describe(fd.error)));
    return UniqueFd(fd.value);
}

}  // namespace tools
