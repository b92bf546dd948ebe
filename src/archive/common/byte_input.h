#pragma once
// Buffered reading of a compressed stream, a byte or a run of bytes at a time,
// with one large read from the source per refill. The buffer belongs to the
// caller: a decoder that serves member after member keeps one and reads each
// member through a ByteInput of its own, a local object whose state the
// compiler can keep in registers.

#include <cstdint>
#include <memory>
#include <span>

#include "archive/common/byte_stream.h"

namespace archive {

class ByteInput {
public:
    static constexpr std::size_t kBufferSize = 1 << 16;

    // Reads `source` through `buffer`, which must outlive the ByteInput.
    ByteInput(ByteSource& source, std::span<std::uint8_t> buffer) : source_(source), bytes_(buffer) {}

    // A buffer of kBufferSize bytes, not zero-filled: only what a read put there is looked at.
    static std::unique_ptr<std::uint8_t[]> makeBuffer() { return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kBufferSize]); }

    // The bytes buffered now, refilling first when none are; empty at the end.
    std::span<const std::uint8_t> available() {
        if (begin_ == end_) refill();
        return {bytes_.data() + begin_, end_ - begin_};
    }
    void consume(std::size_t count) { begin_ += count; }

    // The next byte, or -1 at the end.
    int get() {
        if (begin_ == end_ && !refill()) return -1;
        return bytes_[begin_++];
    }

private:
    bool refill() {
        begin_ = 0;
        end_ = source_.read(bytes_);
        return end_ > 0;
    }
    ByteSource& source_;
    std::span<std::uint8_t> bytes_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace archive
