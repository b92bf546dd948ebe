/*
 * Copies bytes out of memory, caps another source at a limit, and repeats reads until a buffer is
 * full.
 */
#include "archive/common/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace archive {

std::size_t MemorySource::read(std::span<std::uint8_t> buffer) {
    std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
    if (count > 0) std::memcpy(buffer.data(), bytes_.data() + position_, count);
    position_ += count;
    return count;
}

std::size_t LimitedSource::read(std::span<std::uint8_t> buffer) {
    if (remaining_ == 0) return 0;
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), remaining_));
    std::size_t count = inner_.read(buffer.first(wanted));
    // Charges only what the inner source delivered, so a short read leaves the rest of the limit
    // available.
    remaining_ -= count;
    return count;
}

std::size_t readFully(ByteSource& source, std::span<std::uint8_t> buffer) {
    std::size_t total = 0;
    while (total < buffer.size()) {
        // A source may return fewer bytes than asked, so only 0 counts as the end.
        std::size_t count = source.read(buffer.subspan(total));
        if (count == 0) break;
        total += count;
    }
    return total;
}

}  // namespace archive
