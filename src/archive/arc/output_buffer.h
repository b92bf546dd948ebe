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
    OutputBuffer(Stage& next, const OutputStorage& storage)
        : next_(next),
          bytes_(storage.bytes().data()),
          cursor_(bytes_),
          full_(bytes_ + OutputStorage::kDefaultSize),
          end_(bytes_ + storage.bytes().size()) {}

    // Makes room for `reserve` more bytes, handing the buffer on when needed;
    // false once the member's output is complete and decoding may stop.
    bool room() {
        if (cursor_ < full_) return true;
        return flush();
    }
    // Hands what is buffered to the next stage; false once that is complete.
    bool flush() {
        if (cursor_ > bytes_) next_.write({bytes_, static_cast<std::size_t>(cursor_ - bytes_)});
        cursor_ = bytes_;
        return !next_.complete();
    }

    void put(std::uint8_t byte) { *cursor_++ = byte; }
    // Appends any number of bytes; false once the next stage is complete.
    bool append(const std::uint8_t* data, std::size_t count);
    // Where the next `count` bytes go (count at most `reserve`); then advance(count).
    std::uint8_t* cursor() { return cursor_; }
    void advance(std::size_t count) { cursor_ += count; }
    bool stageComplete() const { return next_.complete(); }

private:
    Stage& next_;
    std::uint8_t* bytes_;
    std::uint8_t* cursor_;  // where the next byte goes
    std::uint8_t* full_;    // room() hands the buffer on from here
    std::uint8_t* end_;     // the end of the storage, reserve included
};

inline bool OutputBuffer::append(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        std::size_t chunk = std::min(count, static_cast<std::size_t>(end_ - cursor_));
        std::memcpy(cursor_, data, chunk);
        cursor_ += chunk;
        data += chunk;
        count -= chunk;
        if (!room()) return false;
    }
    return true;
}

}  // namespace archive::arc
