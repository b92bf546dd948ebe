#pragma once
// Small pieces for passing bytes along between the codec's streams.

#include <array>
#include <cstdint>

#include "archive/common/byte_stream.h"
#include "archive/common/crc16.h"

namespace archive::dwc {

// Passes bytes on to another sink while counting them and taking their
// CRC-16, which for DWC is the CRC of a member's data as it lies in the archive.
class CountingSink : public ByteSink {
public:
    explicit CountingSink(ByteSink& inner) : inner_(inner) {}
    void write(std::span<const std::uint8_t> bytes) override {
        inner_.write(bytes);
        crc_.update(bytes);
        count_ += bytes.size();
    }
    std::uint64_t count() const { return count_; }
    std::uint16_t crc() const { return crc_.value(); }

private:
    ByteSink& inner_;
    Crc16 crc_;
    std::uint64_t count_ = 0;
};

// Copies everything `from` holds into `to`; returns the byte count.
inline std::uint64_t copyAll(ByteSource& from, ByteSink& to) {
    std::array<std::uint8_t, 1 << 16> chunk;
    std::uint64_t total = 0;
    while (std::size_t count = from.read(chunk)) {
        to.write(std::span(chunk).first(count));
        total += count;
    }
    return total;
}

}  // namespace archive::dwc
