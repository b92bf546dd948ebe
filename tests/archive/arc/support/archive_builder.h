#pragma once
// Assembles ARC archives byte by byte for tests: well-formed members of any
// method, and the damaged and hostile forms real files come in.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/arc/support/encoders.h"

namespace arc_test {

struct RawMember {
    std::uint8_t method = 2;
    std::string name;            // at most 13 bytes; 13 means no NUL in the field
    Bytes data;                  // as stored (already compressed)
    std::uint32_t originalSize = 0;
    std::uint16_t crc = 0;
    std::uint16_t date = 0x5A21;  // 2025-01-01
    std::uint16_t time = 0x6000;  // 12:00:00
    // Overrides the compressed size field (for absurd sizes); the data is still `data`.
    std::int64_t compressedSizeField = -1;
};

// A stored member (method 2) holding `text`, with its size and CRC.
RawMember storedMember(const std::string& name, const std::string& text);

class ArchiveBuilder {
public:
    // A member of `method` holding `original`, encoded by the test encoders
    // (method 4 is not among them).
    ArchiveBuilder& add(const std::string& name, std::uint8_t method, const Bytes& original);
    ArchiveBuilder& addRaw(const RawMember& member);
    ArchiveBuilder& addBytes(const Bytes& bytes);
    ArchiveBuilder& end();  // 1A 00
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

std::uint16_t crcOf(const Bytes& data);
Bytes bytesOf(const std::string& text);

}  // namespace arc_test
