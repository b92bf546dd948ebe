#pragma once
// The steps a member's bytes pass through after the method's decoder: an
// optional RLE90 expansion, then the member output that bounds the length by
// the header's original size, keeps the CRC and hands the bytes on.

#include <cstdint>
#include <span>

#include "archive/common/byte_stream.h"
#include "archive/common/crc16.h"

namespace archive::arc {

// Takes the bytes the step before it produced. Decoders write in chunks and
// ask complete() between chunks, so a stream that decodes to more than the
// member's original size (or a hostile one) stops early.
class Stage {
public:
    virtual ~Stage() = default;
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    virtual bool complete() const = 0;
    // Hands on whatever the stage still holds; called once after the last write.
    virtual void finish() {}
};

// The last step: passes at most the member's original size on to the
// caller's sink and counts what a stream produced beyond it.
class MemberOutput : public Stage {
public:
    MemberOutput(ByteSink& sink, std::uint64_t originalSize) : sink_(sink), limit_(originalSize) {}
    void write(std::span<const std::uint8_t> bytes) override;
    bool complete() const override { return written_ >= limit_; }

    std::uint64_t written() const { return written_; }
    std::uint64_t discarded() const { return discarded_; }
    std::uint16_t crc() const { return crc_.value(); }

private:
    ByteSink& sink_;
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
    std::uint64_t discarded_ = 0;
    Crc16 crc_;
};

}  // namespace archive::arc
