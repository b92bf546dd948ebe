#pragma once
// The codecs' only contact with the outside: a source they pull bytes from and
// a sink they push bytes to. Files, pipes and memory all sit behind these, so
// the codecs stream and never see a file system.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace archive {

// A fault in archive data (bad header, truncated data, CRC mismatch, ...).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to buffer.size() bytes; returns how many were read, 0 only at the end.
    virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

// Reads from a span held by the caller.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t read(std::span<std::uint8_t> buffer) override;

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// Collects everything written into a vector.
class MemorySink : public ByteSink {
public:
    void write(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Keeps nothing: for testing a member's CRC and size without writing it.
class DiscardingSink : public ByteSink {
public:
    void write(std::span<const std::uint8_t>) override {}
};

// Passes at most `limit` bytes of another source through, then reports the end.
class LimitedSource : public ByteSource {
public:
    LimitedSource(ByteSource& inner, std::uint64_t limit) : inner_(inner), remaining_(limit) {}
    std::size_t read(std::span<std::uint8_t> buffer) override;
    std::uint64_t remaining() const { return remaining_; }

private:
    ByteSource& inner_;
    std::uint64_t remaining_;
};

// Fills `buffer` completely unless the source ends first; returns the count read.
std::size_t readFully(ByteSource& source, std::span<std::uint8_t> buffer);

}  // namespace archive
