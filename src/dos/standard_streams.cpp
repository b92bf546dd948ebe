#include "dos/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "detail/open_file.h"

namespace dos {

StandardStreamRedirection::~StandardStreamRedirection() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        ::dup2(it->copy, it->stream);
        ::close(it->copy);
    }
}

DosError StandardStreamRedirection::redirect(StandardStream stream, const File& file) {
    const int fd = detail::FileAccess::descriptor(file);
    if (fd < 0) return DosError::invalidHandle;
    const int target = static_cast<int>(stream);
    const int copy = ::fcntl(target, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return fromErrno(errno, HostOperation::open);
    if (::dup2(fd, target) < 0) {
        const int error = errno;
        ::close(copy);
        return fromErrno(error, HostOperation::open);
    }
    saved_.push_back({target, copy});
    return DosError::none;
}

}  // namespace dos
