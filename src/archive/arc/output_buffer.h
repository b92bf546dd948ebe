#pragma once
// A decoder's output buffer: decoders put bytes (or whole strings) straight
// into it and it hands full chunks to the next stage, so a stage's virtual
// call is paid per chunk, not per byte. Its storage belongs to the caller
// (OutputStorage): a decoder that serves member after member keeps one and
// writes each member through an OutputBuffer of its own, a local object whose
// state the compiler can keep in registers while strings are stored.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "archive/arc/stage.h"

namespace archive::arc {

// The storage of an OutputBuffer, made once: kDefaultSize bytes and room for
// `reserve` more, the most a decoder appends between two calls of room() (its
// longest string). Not zero-filled: only bytes a decoder put there go on.
class OutputStorage {
public:
    static constexpr std::size_t kDefaultSize = 1 << 16;
    explicit OutputStorage(std::size_t reserve = 1) : bytes_(new std::uint8_t[kDefaultSize + reserve]), size_(kDefaultSize + reserve) {}
    std::span<std::uint8_t> bytes() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_;
};

class OutputBuffer {
public:
    OutputBuffer(Stage& next, const OutputStorage& storage) : next_(next), bytes_(storage.bytes().data()), capacity_(storage.bytes().size()) {}

    // Makes room for `reserve` more bytes, handing the buffer on when needed;
    // false once the member's output is complete and decoding may stop.
    bool room() {
        if (used_ < OutputStorage::kDefaultSize) return true;
        return flush();
    }
    // Hands what is buffered to the next stage; false once that is complete.
    bool flush() {
        if (used_ > 0) next_.write({bytes_, used_});
        used_ = 0;
        return !next_.complete();
    }

    void put(std::uint8_t byte) { bytes_[used_++] = byte; }
    // Appends any number of bytes; false once the next stage is complete.
    bool append(const std::uint8_t* data, std::size_t count);
    // Where the next `count` bytes go (count at most `reserve`); then advance(count).
    std::uint8_t* cursor() { return bytes_ + used_; }
    void advance(std::size_t count) { used_ += count; }
    bool stageComplete() const { return next_.complete(); }

private:
    Stage& next_;
    std::uint8_t* bytes_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

inline bool OutputBuffer::append(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        std::size_t chunk = std::min(count, capacity_ - used_);
        std::memcpy(bytes_ + used_, data, chunk);
        used_ += chunk;
        data += chunk;
        count -= chunk;
        if (!room()) return false;
    }
    return true;
}

}  // namespace archive::arc
