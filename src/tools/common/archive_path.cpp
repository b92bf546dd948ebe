#include "tools/common/archive_path.h"

#include <sys/stat.h>

#include "tools/common/host_file.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

ArchivePath hostArchive(const std::string& argument, const ArchiveNaming& naming) {
    const std::string withExtension = withDefaultExtension(argument, naming.defaultExtension);
    const std::string lowerCase = argument + lowerAscii(naming.defaultExtension);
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
    ArchivePath archive{chosen, "", fs::absolute(chosen), exists(chosen)};
    if (archive.exists && !S_ISREG(info.st_mode)) throw ArchiveNotFound(chosen + ": not an ordinary file");
    return archive;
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
