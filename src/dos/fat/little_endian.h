/*
 * Builds and splits 16-bit and 32-bit values byte by byte, low byte first, so the result depends
 * on neither the host's byte order nor alignment; the caller must make sure that each byte touched
 * from `at` on lies inside the span.
 */
#pragma once
// Little-endian fields of FAT structures. Internal to the FAT library.

#include <cstddef>
#include <cstdint>
#include <span>

namespace dos::fat {

inline std::uint16_t readLe16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t readLe32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{readLe16(bytes, at)} | std::uint32_t{readLe16(bytes, at + 2)} << 16;
}

// Keeps only the low 16 bits of `value`, so writeLe32 can pass its whole value for the low half.
inline void writeLe16(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void writeLe32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    writeLe16(bytes, at, value);
    writeLe16(bytes, at + 2, value >> 16);
}

}  // namespace dos::fat
