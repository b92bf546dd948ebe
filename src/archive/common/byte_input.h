#pragma once
// Buffered reading of a compressed stream, a byte or a run of bytes at a time,
// with one large read from the source per refill. The buffer is made once and
// kept: a decoder that serves member after member points its input at each
// member's source in turn with start().

#include <cstdint>
#include <memory>
#include <span>

#include "archive/common/byte_stream.h"

namespace archive {

class ByteInput {
public:
    static constexpr std::size_t kBufferSize = 1 << 16;
    ByteInput() : bytes_(new std::uint8_t[kBufferSize]) {}
    explicit ByteInput(ByteSource& source) : ByteInput() { start(source); }

    // Reads `source` from now on; nothing buffered from the source before is kept.
    void start(ByteSource& source) {
        source_ = &source;
        begin_ = end_ = 0;
    }

    // The bytes buffered now, refilling first when none are; empty at the end.
    std::span<const std::uint8_t> available() {
        if (begin_ == end_) refill();
        return {bytes_.get() + begin_, end_ - begin_};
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
        end_ = source_->read({bytes_.get(), kBufferSize});
        return end_ > 0;
    }
    ByteSource* source_ = nullptr;
    std::unique_ptr<std::uint8_t[]> bytes_;  // not zero-filled: only what a read put there is looked at
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace archive
