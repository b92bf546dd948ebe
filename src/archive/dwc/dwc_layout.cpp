/*
 * Converts DWC member headers and the archive trailer between structs and their fixed
 * little-endian byte layout. Both directions share one set of offsets and matching integer, time
 * and name helpers, so a changed field position applies to reading and writing alike. Writing
 * fills in every field, while reading accepts shorter member headers and leaves absent fields at
 * their defaults. Bytes that fail the signature or size checks throw FormatError, whereas a name
 * that cannot be stored throws std::invalid_argument.
 */
#include "archive/dwc/dwc_layout.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "archive/common/byte_stream.h"

namespace archive::dwc {

namespace {

// Offsets inside a member header.
constexpr std::size_t kOriginalSizeAt = 13;
constexpr std::size_t kModifiedAt = 17;
constexpr std::size_t kCompressedSizeAt = 21;
constexpr std::size_t kDataOffsetAt = 25;
constexpr std::size_t kMethodAt = 29;
constexpr std::size_t kCommentSizeAt = 30;
constexpr std::size_t kPathSizeAt = 31;
constexpr std::size_t kCrcAt = 32;

// Offsets inside the trailer (from its start, which is 27 bytes before the end).
constexpr std::size_t kTrailerSizeAt = 0;
constexpr std::size_t kHeaderSizeAt = 2;
constexpr std::size_t kHeaderFileAt = 3;
constexpr std::size_t kArchiveTimeAt = 16;
constexpr std::size_t kMemberCountAt = 20;
// The three signature bytes at 24 to 26 end the 27-byte trailer, and with it the archive.
constexpr std::size_t kSignatureAt = 24;
constexpr char kSignature[] = {'D', 'W', 'C'};

void put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint16_t get16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

std::uint32_t get32(const std::uint8_t* at) {
    // Each byte is widened before its shift: as a signed int, 0x80 << 24 would not fit.
    return std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) | (std::uint32_t{at[3]} << 24);
}

// Times are signed 32-bit on disk; later moments are clamped so that they stay in range.
std::uint32_t unixTimeField(std::int64_t seconds) {
    // 2147483648 is stored as 2147483647 instead of wrapping to a negative time.
    std::int64_t clamped = std::clamp<std::int64_t>(seconds, INT32_MIN, INT32_MAX);
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped));
}

// Goes through the signed type so that 0xFFFFFFFF comes back as -1, not 4294967295.
std::int64_t unixTimeOf(std::uint32_t field) { return static_cast<std::int32_t>(field); }

void putName(std::uint8_t* at, const std::string& name) {
    // A NUL inside the name would make getName() return only the part before it.
    if (name.size() > kMaxNameLength || name.find('\0') != std::string::npos)
        throw std::invalid_argument("DWC name too long or holding a NUL: " + name);
    // Zeroing the whole field ends a short name with a NUL and leaves none of the buffer's old
    // contents in the record.
    std::memset(at, 0, kNameFieldSize);
    std::memcpy(at, name.data(), name.size());
}

// The bytes before the first NUL, at most `limit` of them.
std::string getName(const std::uint8_t* at, std::size_t limit) {
    std::size_t length = 0;
    while (length < limit && at[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(at), length);
}

}  // namespace

void encodeHeader(const MemberHeader& header, std::span<std::uint8_t, kHeaderSize> out) {
    std::uint8_t* at = out.data();
    putName(at, header.name);
    put32(at + kOriginalSizeAt, header.originalSize);
    put32(at + kModifiedAt, unixTimeField(header.modified));
    put32(at + kCompressedSizeAt, header.compressedSize);
    put32(at + kDataOffsetAt, header.dataOffset);
    at[kMethodAt] = header.methodByte;
    at[kCommentSizeAt] = header.commentSize;
    at[kPathSizeAt] = header.pathSize;
    // Written whatever hasCrc says, since the output always has room for the full header.
    put16(at + kCrcAt, header.crc);
}

MemberHeader decodeHeader(std::span<const std::uint8_t> bytes) {
    // The minimum of 30 bytes ends right after the method byte at offset 29, so the unconditional
    // reads below stay in range.
    if (bytes.size() < kMinHeaderSize) throw FormatError("DWC member header too short");
    const std::uint8_t* at = bytes.data();
    MemberHeader header;
    header.name = getName(at, kMaxNameLength);
    header.originalSize = get32(at + kOriginalSizeAt);
    header.modified = unixTimeOf(get32(at + kModifiedAt));
    header.compressedSize = get32(at + kCompressedSizeAt);
    header.dataOffset = get32(at + kDataOffsetAt);
    header.methodByte = at[kMethodAt];
    if (bytes.size() > kCommentSizeAt) header.commentSize = at[kCommentSizeAt];
    if (bytes.size() > kPathSizeAt) header.pathSize = at[kPathSizeAt];
    // The CRC needs both its bytes: a 33-byte header reports none, a 34-byte one has it.
    header.hasCrc = bytes.size() >= kCrcAt + 2;
    if (header.hasCrc) header.crc = get16(at + kCrcAt);
    return header;
}

void encodeTrailer(const Trailer& trailer, std::span<std::uint8_t, kTrailerSize> out) {
    std::uint8_t* at = out.data();
    put16(at + kTrailerSizeAt, trailer.trailerSize);
    at[kHeaderSizeAt] = trailer.headerSize;
    putName(at + kHeaderFileAt, trailer.headerFileName);
    put32(at + kArchiveTimeAt, unixTimeField(trailer.archiveTime));
    put32(at + kMemberCountAt, trailer.memberCount);
    std::memcpy(at + kSignatureAt, kSignature, sizeof kSignature);
}

Trailer decodeTrailer(std::span<const std::uint8_t, kTrailerSize> bytes) {
    const std::uint8_t* at = bytes.data();
    // Checked before the sizes so that a foreign file is reported as such, not as a damaged
    // trailer.
    if (std::memcmp(at + kSignatureAt, kSignature, sizeof kSignature) != 0)
        throw FormatError("not a DWC archive (no \"DWC\" at its end)");
    Trailer trailer;
    trailer.trailerSize = get16(at + kTrailerSizeAt);
    trailer.headerSize = at[kHeaderSizeAt];
    trailer.headerFileName = getName(at + kHeaderFileAt, kMaxNameLength);
    trailer.archiveTime = unixTimeOf(get32(at + kArchiveTimeAt));
    trailer.memberCount = get32(at + kMemberCountAt);
    if (trailer.trailerSize < kTrailerSize)
        throw FormatError("damaged DWC trailer (trailer size " + std::to_string(trailer.trailerSize) + ", at least 27 expected)");
    // A header of any size accepted here also passes the length check in decodeHeader().
    if (trailer.headerSize < kMinHeaderSize)
        throw FormatError("damaged DWC trailer (header size " + std::to_string(trailer.headerSize) + ", at least 30 expected)");
    return trailer;
}

}  // namespace archive::dwc
