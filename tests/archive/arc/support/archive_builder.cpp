/*
 * Serializes members into one growing byte buffer, in the order of the calls. add() encodes the
 * original, takes its size and CRC before encoding, and passes a RawMember to addRaw(), which lays
 * out header and data without checking them. That lets callers give fields that contradict the
 * data. end() has to be the last call for an archive that closes normally.
 */
#include "archive/arc/support/archive_builder.h"

#include "archive/common/crc16.h"

namespace arc_test {

namespace {

// Low byte first; bits above the lowest 16 are dropped.
void putU16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putU32(Bytes& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

}  // namespace

std::uint16_t crcOf(const Bytes& data) { return archive::Crc16::of(data); }

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

RawMember storedMember(const std::string& name, const std::string& text) {
    RawMember member;
    member.name = name;
    member.data = bytesOf(text);
    member.originalSize = static_cast<std::uint32_t>(member.data.size());
    member.crc = crcOf(member.data);
    return member;
}

ArchiveBuilder& ArchiveBuilder::add(const std::string& name, std::uint8_t method, const Bytes& original) {
    RawMember member;
    member.method = method;
    member.name = name;
    member.data = encodeMethod(method, original);
    member.originalSize = static_cast<std::uint32_t>(original.size());
    member.crc = crcOf(original);
    return addRaw(member);
}

ArchiveBuilder& ArchiveBuilder::addRaw(const RawMember& member) {
    bytes_.push_back(0x1A);
    bytes_.push_back(member.method);
    // The name field is 13 bytes, zero-filled after a shorter name; a longer name is cut.
    Bytes name(13, 0);
    std::copy(member.name.begin(), member.name.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(13, member.name.size())), name.begin());
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    // A negative override means the real data size. An override changes this field only.
    auto size = member.compressedSizeField >= 0 ? static_cast<std::uint32_t>(member.compressedSizeField) : static_cast<std::uint32_t>(member.data.size());
    putU32(bytes_, size);
    putU16(bytes_, member.date);
    putU16(bytes_, member.time);
    putU16(bytes_, member.crc);
    // Method 1 headers have no original size, so they take 25 bytes with the marker instead of 29.
    if (member.method != 1) putU32(bytes_, member.originalSize);
    bytes_.insert(bytes_.end(), member.data.begin(), member.data.end());
    return *this;
}

ArchiveBuilder& ArchiveBuilder::addBytes(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ArchiveBuilder& ArchiveBuilder::end() {
    bytes_.push_back(0x1A);
    bytes_.push_back(0);
    return *this;
}

}  // namespace arc_test
