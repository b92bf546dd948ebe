/*
 * Buffers sequential reads and writes on an open DOS file, passes positioned reads straight
 * through, and turns each DOS error into a thrown DosFileError. Source and sink each skip their
 * buffer for requests at least as large as it, but only once it is empty, which keeps the bytes in
 * order.
 */
#include "archive/io/dos_file_stream.h"

#include <algorithm>
#include <cstring>

namespace archive {

namespace {

// The disk-full cause replaces the error's own description, as in "A.DWC: write: insufficient disk
// space"; without a label the text starts at "write".
std::string messageFor(const std::string& label, const char* what, dos::DosError error, bool diskFull) {
    const std::string cause = diskFull ? "insufficient disk space" : dos::describe(error);
    return (label.empty() ? std::string(what) : label + ": " + what) + ": " + cause;
}

[[noreturn]] void fail(const std::string& label, const char* what, dos::DosError error, bool diskFull = false) {
    throw DosFileError(error, diskFull, messageFor(label, what, error, diskFull));
}

}  // namespace

DosFileError::DosFileError(dos::DosError error, bool diskFull, const std::string& what)
    : std::system_error(static_cast<int>(error), dos::errorCategory(), what), diskFull_(diskFull), message_(what) {}

std::size_t DosFileSource::read(std::span<std::uint8_t> out) {
    if (out.empty()) return 0;
    // The file is read only after the buffered bytes are used up, so a request may get fewer bytes
    // than it asked for. With 100 left, a request for 500 returns 100.
    if (begin_ == end_) {
        // Large requests bypass the buffer.
        if (out.size() >= bufferSize_) {
            dos::Result<std::size_t> count = file_.read(out);
            if (!count) fail(label_, "read", count.error);
            return count.value;
        }
        dos::Result<std::size_t> count = file_.read({buffer_.get(), bufferSize_});
        if (!count) fail(label_, "read", count.error);
        begin_ = 0;
        end_ = count.value;
        if (end_ == 0) return 0;
    }
    const std::size_t count = std::min(out.size(), end_ - begin_);
    std::memcpy(out.data(), buffer_.get() + begin_, count);
    begin_ += count;
    return count;
}

DosFileSink::~DosFileSink() {
    try {
        flush();
    } catch (...) {
        // A caller that cares about write errors flushes first.
    }
}

void DosFileSink::write(std::span<const std::uint8_t> bytes) {
    // What fills the buffer on its own goes straight to the file, uncopied.
    if (bytes.size() >= buffer_.capacity()) {
        // Bytes already buffered are older and must reach the file first.
        flush();
        writeAll(bytes);
        return;
    }
    // Flushing before the insert keeps the vector within its reserved capacity, so it does not
    // reallocate: with 65000 of 65536 bytes held, 1000 more cause a flush.
    if (buffer_.size() + bytes.size() > buffer_.capacity()) flush();
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void DosFileSink::flush() {
    if (buffer_.empty()) return;
    writeAll(buffer_);
    // Clearing keeps the capacity, which write() uses as its limit.
    buffer_.clear();
}

void DosFileSink::writeAll(std::span<const std::uint8_t> bytes) {
    if (const dos::DosError error = file_.write(bytes); error != dos::DosError::none) {
        fail(label_, "write", error, file_.diskFull());
    }
}

DosFileRandomAccess::DosFileRandomAccess(const dos::File& file, std::string label) : file_(file), label_(std::move(label)) {
    dos::Result<std::uint64_t> size = file_.size();
    if (!size) fail(label_, "size", size.error);
    size_ = size.value;
}

std::size_t DosFileRandomAccess::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
    dos::Result<std::size_t> count = file_.readAt(offset, buffer);
    if (!count) fail(label_, "read", count.error);
    return count.value;
}

}  // namespace archive
