/*
 * Turns the raw bytes after a member's marker and method byte into a MemberHeader: the method
 * alone fixes how many bytes headerFieldsSize asks for, and parseHeaderFields then reads them at
 * fixed offsets without checking the length beyond that.
 */
#include "archive/arc/member_header.h"

#include <algorithm>

namespace archive::arc {

namespace {

constexpr std::uint8_t kOldStored = 1;
constexpr std::size_t kFieldsSize = 27;       // 29-byte header less marker and method
constexpr std::size_t kOldStoredFieldsSize = 23;
constexpr std::size_t kSparkExtraSize = 12;   // load address, exec address, attributes

std::uint16_t u16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    // The high half is widened before the shift, since a u16 promotes to signed int and 0x8000 <<
    // 16 would not fit in one.
    return static_cast<std::uint32_t>(u16(bytes, at)) | (static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16);
}

}  // namespace

bool endsSequence(std::uint8_t method) {
    return method == kEndOfArchive || method == kEndOfSubdirectory || method == kSparkEndOfArchive;
}

std::size_t headerFieldsSize(std::uint8_t method) {
    // Tested before method 1, so 0x81 gives 27 + 12 = 39 bytes, not 23 + 12.
    if (method & 0x80) return kFieldsSize + kSparkExtraSize;
    return method == kOldStored ? kOldStoredFieldsSize : kFieldsSize;
}

MemberHeader parseHeaderFields(std::uint8_t method, std::span<const std::uint8_t> fields) {
    MemberHeader header;
    header.method = method;
    auto nameField = fields.first(kNameFieldSize);
    auto nul = std::find(nameField.begin(), nameField.end(), 0);
    if (nul == nameField.end()) nul = nameField.begin() + (kNameFieldSize - 1);
    header.name.assign(nameField.begin(), nul);
    header.compressedSize = u32(fields, 13);
    header.stamp = {u16(fields, 17), u16(fields, 19)};
    header.crc = u16(fields, 21);
    // Method 1's 23 bytes end with the CRC at 21, so reading offset 23 would run past the span.
    header.originalSize = method == kOldStored ? header.compressedSize : u32(fields, 23);
    return header;
}

std::optional<std::time_t> unpackedTime(const MemberHeader& header) {
    if (header.stamp.date == 0) return std::nullopt;
    return dos_time::toUnixTime(header.stamp);
}

}  // namespace archive::arc
