#pragma once
// The codecs' stream interfaces over open DOS files (dos/file.h), for every
// program that reads or writes archives: sequential sources and sinks with
// large buffers, so that the codecs' small reads and writes cost no call of
// the layer each, and positioned reads for archives whose directory is at
// their end. They never open, name or look up a file: the file comes from
// the DOS layer, and a label names it in error messages.
//
// Errors throw DosFileError, a std::system_error whose code is the DOS
// error (dos::errorCategory()) and whose message names the label.

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "archive/common/byte_stream.h"
#include "archive/dwc/random_access.h"
#include "dos/file.h"

namespace archive {

class DosFileError : public std::system_error {
public:
    DosFileError(dos::DosError error, bool diskFull, const std::string& what);
    dos::DosError error() const { return static_cast<dos::DosError>(code().value()); }
    bool diskFull() const { return diskFull_; }  // a write found no room
    // The message as given, which already says the cause (std::system_error
    // would add the error's text a second time).
    const char* what() const noexcept override { return message_.c_str(); }

private:
    bool diskFull_;
    std::string message_;
};

class DosFileSource : public ByteSource {
public:
    explicit DosFileSource(dos::File& file, std::size_t bufferSize = 1 << 16, std::string label = {})
        : file_(file), buffer_(new std::uint8_t[bufferSize]), bufferSize_(bufferSize), label_(std::move(label)) {}
    std::size_t read(std::span<std::uint8_t> out) override;

private:
    dos::File& file_;
    // Not zero-filled: only what a read put there is looked at, and a small
    // file touches only the pages its bytes fill.
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t bufferSize_;
    std::string label_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// Writes through a buffer; flush() (or the destructor, which swallows
// errors) empties it. A write of at least the buffer's size goes straight to
// the file, so a codec that hands on whole blocks has its bytes copied by no
// one but the file.
class DosFileSink : public ByteSink {
public:
    explicit DosFileSink(dos::File& file, std::size_t bufferSize = 1 << 16, std::string label = {})
        : file_(file), label_(std::move(label)) {
        buffer_.reserve(bufferSize);
    }
    ~DosFileSink() override;
    void write(std::span<const std::uint8_t> bytes) override;
    void flush();

private:
    void writeAll(std::span<const std::uint8_t> bytes);
    dos::File& file_;
    std::string label_;
    std::vector<std::uint8_t> buffer_;
};

// A whole file read at any offset (safe from several threads); its size is
// taken when it is made.
class DosFileRandomAccess : public dwc::RandomAccessSource {
public:
    explicit DosFileRandomAccess(const dos::File& file, std::string label = {});
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const override;

private:
    const dos::File& file_;
    std::string label_;
    std::uint64_t size_ = 0;
};

}  // namespace archive
