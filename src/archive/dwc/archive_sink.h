#pragma once
// Where the DWC writer puts an archive. Besides writing it can tell how far it
// has got and cut itself back to an earlier position: the writer compresses a
// member straight into the archive and, when LZW turns out larger than the
// original, cuts the output back to the member's start and stores the member
// instead. So nothing holds a whole member in memory, and the cost of a wrong
// guess is one extra pass over that member only.

#include <cstdint>
#include <vector>

#include "archive/common/byte_stream.h"

namespace archive::dwc {

class ArchiveSink : public ByteSink {
public:
    // Bytes written so far (after any cut).
    virtual std::uint64_t position() const = 0;
    // Drops everything from `position` (<= position()) on; writing goes on from there.
    virtual void truncate(std::uint64_t position) = 0;
};

// An archive built in memory (tests, fuzzing).
class MemoryArchiveSink : public ArchiveSink {
public:
    void write(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    std::uint64_t position() const override { return bytes_.size(); }
    void truncate(std::uint64_t position) override { bytes_.resize(static_cast<std::size_t>(position)); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace archive::dwc
