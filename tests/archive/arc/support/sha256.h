#pragma once
// SHA-256 of a byte string, as hex: the checksums of the fixtures' MANIFEST.

#include <cstdint>
#include <span>
#include <string>

namespace arc_test {

std::string sha256Hex(std::span<const std::uint8_t> data);

}  // namespace arc_test
