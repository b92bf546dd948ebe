#pragma once
// A decoder's output buffer: decoders put bytes (or whole strings) straight
// into it and it hands full chunks to the next stage, so a stage's virtual
// call is paid per chunk, not per byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/arc/stage.h"

namespace archive::arc {

class OutputBuffer {
public:
    static constexpr std::size_t kDefaultSize = 1 << 16;

    // `reserve` is the most a decoder appends between two calls of room():
    // its longest string.
    explicit OutputBuffer(Stage& next, std::size_t reserve = 1) : next_(next), bytes_(kDefaultSize + reserve), limit_(kDefaultSize) {}

    // Makes room for `reserve` more bytes, handing the buffer on when needed;
    // false once the member's output is complete and decoding may stop.
    bool room() {
        if (used_ < limit_) return true;
        return flush();
    }
    // Hands what is buffered to the next stage; false once that is complete.
    bool flush() {
        if (used_ > 0) next_.write({bytes_.data(), used_});
        used_ = 0;
        return !next_.complete();
    }

    void put(std::uint8_t byte) { bytes_[used_++] = byte; }
    // Appends any number of bytes; false once the next stage is complete.
    bool append(const std::uint8_t* data, std::size_t count);
    // Where the next `count` bytes go (count at most `reserve`); then advance(count).
    std::uint8_t* cursor() { return bytes_.data() + used_; }
    void advance(std::size_t count) { used_ += count; }
    bool stageComplete() const { return next_.complete(); }

private:
    Stage& next_;
    std::vector<std::uint8_t> bytes_;
    std::size_t limit_;
    std::size_t used_ = 0;
};

inline bool OutputBuffer::append(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        std::size_t chunk = std::min(count, bytes_.size() - used_);
        std::memcpy(bytes_.data() + used_, data, chunk);
        used_ += chunk;
        data += chunk;
        count -= chunk;
        if (!room()) return false;
    }
    return true;
}

}  // namespace archive::arc
