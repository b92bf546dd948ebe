#pragma once
// The fixed parts of a DWC archive: the member header (34 bytes) and the
// trailer (27 bytes, ending in "DWC"), and their byte layout. All integers
// are little-endian; times are Unix seconds.
//
//   [member data blocks] [member headers, one after another] [trailer]
//
// A data block holds the compressed bytes, then the optional path and comment.

#include <cstdint>
#include <span>
#include <string>

namespace archive::dwc {

inline constexpr std::size_t kTrailerSize = 27;
inline constexpr std::size_t kHeaderSize = 34;
// Shortest header that still reaches the method byte; shorter ones lose the
// trailing fields (comment size, path size, CRC).
inline constexpr std::size_t kMinHeaderSize = 30;
inline constexpr std::size_t kNameFieldSize = 13;   // 8.3 name + NUL
inline constexpr std::size_t kMaxNameLength = kNameFieldSize - 1;
// One third-party reader counts members in 16 bits; staying below keeps every
// archive readable.
inline constexpr std::uint32_t kMaxMembers = 65535;

enum class Method : std::uint8_t { lzw = 1, stored = 2 };
inline constexpr std::uint8_t kMethodMask = 0x0F;
inline constexpr std::uint8_t kEncryptedFlag = 0x40;

struct MemberHeader {
    std::string name;                  // base name only, at most 12 characters
    std::uint32_t originalSize = 0;
    std::int64_t modified = 0;         // signed 32-bit Unix seconds on disk
    std::uint32_t compressedSize = 0;  // bytes of data, not counting path and comment
    std::uint32_t dataOffset = 0;      // absolute position of the data in the archive
    std::uint8_t methodByte = 0;       // method in the low nibble, flags in the high one
    std::uint8_t commentSize = 0;      // with its NUL; 0 = none
    std::uint8_t pathSize = 0;         // with its NUL; 0 = none
    std::uint16_t crc = 0;             // CRC-16/ARC of the compressed bytes
    bool hasCrc = true;                // false when the archive's headers are too short to hold it

    std::uint8_t method() const { return methodByte & kMethodMask; }
    bool encrypted() const { return (methodByte & kEncryptedFlag) != 0; }
    // The whole data block: data, path, comment.
    std::uint64_t blockSize() const { return std::uint64_t{compressedSize} + pathSize + commentSize; }
};

struct Trailer {
    std::uint16_t trailerSize = kTrailerSize;
    std::uint8_t headerSize = kHeaderSize;
    std::string headerFileName;        // set by DWC's "h" command; usually empty
    std::int64_t archiveTime = 0;
    std::uint32_t memberCount = 0;
};

// Writes a 34-byte header. The name must fit (at most 12 bytes, no NUL).
void encodeHeader(const MemberHeader& header, std::span<std::uint8_t, kHeaderSize> out);
// Reads a header of `bytes.size()` (>= kMinHeaderSize) bytes; fields past its end read as absent.
MemberHeader decodeHeader(std::span<const std::uint8_t> bytes);

void encodeTrailer(const Trailer& trailer, std::span<std::uint8_t, kTrailerSize> out);
// Reads the last 27 bytes of an archive; throws FormatError when they are no DWC trailer.
Trailer decodeTrailer(std::span<const std::uint8_t, kTrailerSize> bytes);

}  // namespace archive::dwc
