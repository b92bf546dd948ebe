#pragma once
// Reading an archive whose directory sits at its end needs positioned reads,
// which the sequential ByteSource does not offer. A RandomAccessSource is an
// archive of known size read at any offset; RangeSource streams one stretch
// of it.

#include <cstdint>
#include <span>
#include <vector>

#include "archive/common/byte_stream.h"

namespace archive::dwc {

class RandomAccessSource {
public:
    virtual ~RandomAccessSource() = default;
    virtual std::uint64_t size() const = 0;
    // Reads up to buffer.size() bytes at `offset`; fewer only at the end.
    virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const = 0;
};

// Reads bytes held by the caller.
class MemoryRandomAccess : public RandomAccessSource {
public:
    explicit MemoryRandomAccess(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const override;

private:
    std::span<const std::uint8_t> bytes_;
};

// Reads exactly buffer.size() bytes at `offset`; throws FormatError (naming
// `what`) when the archive ends first.
void readExactlyAt(const RandomAccessSource& source, std::uint64_t offset, std::span<std::uint8_t> buffer, const char* what);

// The bytes [offset, offset + length) of a random-access source, read in order
// through a buffer of bounded size.
class RangeSource : public ByteSource {
public:
    RangeSource(const RandomAccessSource& source, std::uint64_t offset, std::uint64_t length);
    std::size_t read(std::span<std::uint8_t> out) override;

private:
    const RandomAccessSource& source_;
    std::uint64_t position_;
    std::uint64_t remaining_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace archive::dwc
