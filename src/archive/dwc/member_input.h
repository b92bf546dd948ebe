#pragma once
// The bytes of one member as the DWC writer takes them: readable a second
// time from the start, because the writer reads a member again when LZW
// turned out larger than the original and it stores the member instead.

#include <cstdint>
#include <optional>
#include <span>

#include "archive/common/byte_stream.h"

namespace archive::dwc {

class MemberInput {
public:
    virtual ~MemberInput() = default;
    // The member's bytes from the first one; a later call starts over.
    virtual ByteSource& restart() = 0;
    // The size when known beforehand: it lets the writer give up LZW as soon
    // as its output has outgrown the original.
    virtual std::optional<std::uint64_t> expectedSize() const { return std::nullopt; }
};

class MemoryMemberInput : public MemberInput {
public:
    explicit MemoryMemberInput(std::span<const std::uint8_t> bytes, bool sizeKnown = true) : bytes_(bytes), sizeKnown_(sizeKnown), source_(bytes) {}
    ByteSource& restart() override {
        source_ = MemorySource(bytes_);
        return source_;
    }
    std::optional<std::uint64_t> expectedSize() const override {
        if (!sizeKnown_) return std::nullopt;
        return bytes_.size();
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool sizeKnown_;
    MemorySource source_;
};

}  // namespace archive::dwc
