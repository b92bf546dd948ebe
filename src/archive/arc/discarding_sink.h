#pragma once
// A sink that keeps nothing: for testing a member's CRC without writing it.

#include "archive/common/byte_stream.h"

namespace archive::arc {

class DiscardingSink : public ByteSink {
public:
    void write(std::span<const std::uint8_t>) override {}
};

}  // namespace archive::arc
