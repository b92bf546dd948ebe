#pragma once
// A decoder's output buffer: decoders put bytes (or whole strings) straight
// into it and it hands full chunks to the next stage, so a stage's virtual
// call is paid per chunk, not per byte. The buffer is made once; a decoder
// that serves member after member points it at each member's stage in turn
// with start().

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "archive/arc/stage.h"

namespace archive::arc {

class OutputBuffer {
public:
    static constexpr std::size_t kDefaultSize = 1 << 16;

    // `reserve` is the most a decoder appends between two calls of room():
    // its longest string.
    explicit OutputBuffer(std::size_t reserve = 1) : bytes_(new std::uint8_t[kDefaultSize + reserve]), capacity_(kDefaultSize + reserve) {}
    OutputBuffer(Stage& next, std::size_t reserve) : OutputBuffer(reserve) { start(next); }

    // Hands bytes to `next` from now on; nothing buffered before is kept.
    void start(Stage& next) {
        next_ = &next;
        used_ = 0;
    }

    // Makes room for `reserve` more bytes, handing the buffer on when needed;
    // false once the member's output is complete and decoding may stop.
    bool room() {
        if (used_ < kDefaultSize) return true;
        return flush();
    }
    // Hands what is buffered to the next stage; false once that is complete.
    bool flush() {
        if (used_ > 0) next_->write({bytes_.get(), used_});
        used_ = 0;
        return !next_->complete();
    }

    void put(std::uint8_t byte) { bytes_[used_++] = byte; }
    // Appends any number of bytes; false once the next stage is complete.
    bool append(const std::uint8_t* data, std::size_t count);
    // Where the next `count` bytes go (count at most `reserve`); then advance(count).
    std::uint8_t* cursor() { return bytes_.get() + used_; }
    void advance(std::size_t count) { used_ += count; }
    bool stageComplete() const { return next_->complete(); }

private:
    Stage* next_ = nullptr;
    std::unique_ptr<std::uint8_t[]> bytes_;  // not zero-filled: only bytes a decoder put there go on
    std::size_t capacity_;
    std::size_t used_ = 0;
};

inline bool OutputBuffer::append(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        std::size_t chunk = std::min(count, capacity_ - used_);
        std::memcpy(bytes_.get() + used_, data, chunk);
        used_ += chunk;
        data += chunk;
        count -= chunk;
        if (!room()) return false;
    }
    return true;
}

}  // namespace archive::arc
