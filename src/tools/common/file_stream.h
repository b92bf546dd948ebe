#pragma once
// Byte streams over host file descriptors, with large buffers so that the
// codecs' small reads and writes cost no system call each.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/common/byte_stream.h"

namespace tools {

// Reads a file descriptor; a read error throws std::system_error, which
// names `label` (the file, for a message) when there is one.
class FileSource : public archive::ByteSource {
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
class FileSink : public archive::ByteSink {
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

}  // namespace tools
