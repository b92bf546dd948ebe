#include "dos/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "detail/open_file.h"
#include "dos/host_file.h"

namespace dos {

namespace {

// Copies what is left of `from` to `to`.
DosError copyRest(File& from, File& to) {
    std::uint8_t buffer[16384];
    while (true) {
        auto count = from.read(buffer);
        if (!count) return count.error;
        if (count.value == 0) return DosError::none;
        if (const DosError error = to.write(std::span(buffer, count.value)); error != DosError::none) return error;
    }
}

}  // namespace

StandardStreamRedirection::~StandardStreamRedirection() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        ::dup2(it->copy.get(), it->stream);
        it->copy.reset();
    }
    // What went to a host buffer goes on to its file; an error here has no one to tell.
    for (Relayed& relayed : relayed_) {
        if (relayed.buffer.seek(0) == DosError::none) (void)copyRest(relayed.buffer, relayed.target);
        (void)relayed.target.close();
    }
}

DosError StandardStreamRedirection::redirect(StandardStream stream, File&& file) {
    if (detail::FileAccess::descriptor(file) >= 0) return redirect(stream, static_cast<const File&>(file));
    auto buffer = createTemporaryFile();
    if (!buffer) return buffer.error;
    if (stream == StandardStream::input) {
        if (const DosError error = copyRest(file, buffer.value); error != DosError::none) return error;
        if (const DosError error = buffer.value.seek(0); error != DosError::none) return error;
    }
    if (const DosError error = redirect(stream, buffer.value); error != DosError::none) return error;
    // An input's buffer is a copy, closed with the redirection; an output's goes on to the file.
    relayed_.push_back({std::move(buffer.value), stream == StandardStream::input ? File() : std::move(file)});
    return DosError::none;
}

DosError StandardStreamRedirection::redirect(StandardStream stream, const File& file) {
    const int fd = detail::FileAccess::descriptor(file);
    if (fd < 0) return DosError::invalidHandle;
    const int target = static_cast<int>(stream);
    UniqueFd copy(::fcntl(target, F_DUPFD_CLOEXEC, 3));
    if (!copy) return fromErrno(errno, HostOperation::open);
    if (::dup2(fd, target) < 0) return fromErrno(errno, HostOperation::open);
    saved_.push_back({target, std::move(copy)});
    return DosError::none;
}

}  // namespace dos
