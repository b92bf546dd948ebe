/*
 * Wraps host descriptors in File objects, so that callers write to a host path or a nameless
 * temporary file as they do to a DOS file, with failures told in strerror's words.
 */
#include "dos/host_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "detail/host_directory_storage.h"
#include "detail/image_volume.h"
#include "detail/open_file.h"

namespace dos {

HostFileOpening openHostFileToAppend(std::string_view hostPath) {
    const std::string path(hostPath);
    int fd;
    // With O_APPEND each write goes to the file's current end, even when another process has
    // lengthened it meanwhile.
    do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return {std::nullopt, std::strerror(errno)};
    return {File(std::make_unique<detail::HostOpenFile>(UniqueFd(fd), false)), {}};
}

std::string hostWordsFor(DosError error, bool diskFull) { return std::strerror(detail::errnoOf(error, diskFull)); }

Result<File> createTemporaryFile() { return detail::anonymousHostFile(detail::hostTemporaryDirectory()); }

}  // namespace dos
