#pragma once
// The header in front of every ARC member: 0x1A, the method byte, a 13-byte
// NUL-padded name, compressed size, DOS date and time, CRC-16 of the original
// bytes and the original size (absent for method 1, whose header is 4 bytes
// shorter). Integers are little-endian. Acorn Spark members (method byte with
// bit 7 set) carry 12 more bytes.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>

#include "dos_time/dos_time.h"

namespace archive::arc {

constexpr std::uint8_t kMarker = 0x1A;
constexpr std::uint8_t kEndOfArchive = 0;
constexpr std::uint8_t kEndOfSubdirectory = 31;
constexpr std::uint8_t kSparkEndOfArchive = 0x80;
constexpr std::size_t kNameFieldSize = 13;

struct MemberHeader {
    std::uint8_t method = 0;
    std::string name;  // the name field's raw bytes up to its NUL (the first 12 when it has none)
    std::uint32_t compressedSize = 0;
    dos_time::DosDateTime stamp;
    std::uint16_t crc = 0;
    std::uint32_t originalSize = 0;
};

// True for the method bytes that end an archive (or, nested, a subdirectory).
bool endsSequence(std::uint8_t method);

// How many header bytes follow the marker and the method byte.
std::size_t headerFieldsSize(std::uint8_t method);

// The modification time a member's unpacked file gets: its DOS stamp as local
// time; none for a member stored without a date (date field 0), whose file
// keeps the time it was written.
std::optional<std::time_t> unpackedTime(const MemberHeader& header);

// Reads the fields that follow the marker and the method byte;
// `fields` holds headerFieldsSize(method) bytes.
MemberHeader parseHeaderFields(std::uint8_t method, std::span<const std::uint8_t> fields);

}  // namespace archive::arc
