/*
 * Passes the calls on an open DOS file to the storage object it owns, and settles what happens
 * without one, as after default construction, a move or close(). Reading, writing and changing
 * then give invalidHandle, while close() succeeds.
 */
#include "dos/file.h"

#include <unistd.h>

#include "detail/open_file.h"

namespace dos {

// Defined here, where detail::OpenFile is complete: the unique_ptr's deleter needs the whole type.
File::File() = default;
File::File(std::unique_ptr<detail::OpenFile> body) : body_(std::move(body)) {}
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

bool File::isDevice() const { return body_ && body_->isDevice(); }

Result<std::size_t> File::read(std::span<std::uint8_t> buffer) {
    if (!body_) return DosError::invalidHandle;
    return body_->read(buffer);
}

Result<std::size_t> File::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
    if (!body_) return DosError::invalidHandle;
    return body_->readAt(offset, buffer);
}

DosError File::write(std::span<const std::uint8_t> bytes) {
    if (!body_) return DosError::invalidHandle;
    // Cleared before the body can set it, so an earlier full disk does not mark this write.
    diskFull_ = false;
    return body_->write(bytes, diskFull_);
}

DosError File::write(std::string_view text) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<std::uint64_t> File::size() const {
    if (!body_) return DosError::invalidHandle;
    return body_->size();
}

DosError File::seek(std::uint64_t position) { return body_ ? body_->seek(position) : DosError::invalidHandle; }
DosError File::truncate(std::uint64_t size) { return body_ ? body_->truncate(size) : DosError::invalidHandle; }
DosError File::sync() { return body_ ? body_->sync() : DosError::invalidHandle; }

DosError File::setModified(std::int64_t secondsSinceEpoch) {
    return body_ ? body_->setModified(secondsSinceEpoch) : DosError::invalidHandle;
}

std::optional<FileIdentity> File::identity() const { return body_ ? body_->identity() : std::nullopt; }

DosError File::close() {
    if (!body_) return DosError::none;
    const DosError error = body_->close();
    // Dropped even after an error, so that error is reported once and a second close() gives none.
    body_.reset();
    return error;
}

File File::standardStream(int which) {
    return File(detail::HostOpenFile::borrowing(which, ::isatty(which) != 0));
}

}  // namespace dos
