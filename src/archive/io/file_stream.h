#pragma once
// The codecs' stream interfaces over open host file descriptors, for every
// program that reads or writes archives: sequential sources and sinks with
// large buffers, so that the codecs' small reads and writes cost no system
// call each, and positioned reads for archives whose directory is at their
// end. They never open, name or look up a file: the descriptor comes from
// the caller (in kavren, from the DOS layer), and a label names the file in
// error messages.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/common/byte_stream.h"
#include "archive/dwc/random_access.h"

namespace archive {

// Reads a file descriptor; a read error throws std::system_error, which
// names `label` (the file, for a message) when there is one.
class FileSource : public ByteSource {
public:
    explicit FileSource(int fd, std::size_t bufferSize = 1 << 16, std::string label = {})
        : fd_(fd), buffer_(bufferSize), label_(std::move(label)) {}
    std::size_t read(std::span<std::uint8_t> out) override;

private:
    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::string label_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// Writes a file descriptor through a buffer; flush() (or the destructor, which
// swallows errors) empties it. A write error throws std::system_error, which
// names `label` when there is one.
class FileSink : public ByteSink {
public:
    explicit FileSink(int fd, std::size_t bufferSize = 1 << 16, std::string label = {}) : fd_(fd), label_(std::move(label)) {
        buffer_.reserve(bufferSize);
    }
    ~FileSink() override;
    void write(std::span<const std::uint8_t> bytes) override;
    void flush();

private:
    void writeAll(const std::uint8_t* data, std::size_t size);
    int fd_;
    std::string label_;
    std::vector<std::uint8_t> buffer_;
};

// A whole file read at any offset; its size is taken when it is made. Errors
// throw std::system_error naming `label` when there is one.
class FileRandomAccess : public dwc::RandomAccessSource {
public:
    explicit FileRandomAccess(int fd, std::string label = {});
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const override;

private:
    int fd_;
    std::string label_;
    std::uint64_t size_;
};

}  // namespace archive
