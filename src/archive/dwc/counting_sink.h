#pragma once
// Passes bytes on to another sink while counting them and taking their
// CRC-16, which for DWC is the CRC of a member's data as it lies in the archive.

#include <cstdint>

#include "archive/common/byte_stream.h"
#include "archive/common/crc16.h"

namespace archive::dwc {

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

}  // namespace archive::dwc
