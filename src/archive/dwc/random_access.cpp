/*
 * Serves positioned reads from memory and turns one stretch of an archive into a sequential
 * stream. readExactlyAt() and RangeSource::read() both accept a short count from readAt(), and
 * both throw FormatError when it gives nothing while bytes are still owed.
 */
#include "archive/dwc/random_access.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace archive::dwc {

namespace {
constexpr std::size_t kRangeBufferSize = 1 << 16;
}

std::size_t MemoryRandomAccess::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
    // Tested first, because past the end the subtraction below would wrap round. With 10 bytes
    // held, offset 8 and a 4-byte buffer, 2 bytes are copied.
    if (offset >= bytes_.size()) return 0;
    std::size_t count = std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(bytes_.size() - offset));
    std::memcpy(buffer.data(), bytes_.data() + offset, count);
    return count;
}

void readExactlyAt(const RandomAccessSource& source, std::uint64_t offset, std::span<std::uint8_t> buffer, const char* what) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        std::size_t count = source.readAt(offset + done, buffer.subspan(done));
        if (count == 0) throw FormatError(std::string("DWC archive truncated (") + what + " beyond its end)");
        done += count;
    }
}

RangeSource::RangeSource(const RandomAccessSource& source, std::uint64_t offset, std::uint64_t length)
    : source_(source), position_(offset), remaining_(length), buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(length, kRangeBufferSize))) {}

std::size_t RangeSource::read(std::span<std::uint8_t> out) {
    if (begin_ == end_) {
        if (remaining_ == 0 || out.empty()) return 0;
        // Capped by remaining_, so nothing past the stretch is fetched: for a length of 100000 the
        // first read asks for 65536 bytes and, if that is filled, the next for 34464.
        std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, buffer_.size()));
        std::size_t count = source_.readAt(position_, std::span(buffer_).first(wanted));
        if (count == 0) throw FormatError("DWC archive truncated (member data beyond its end)");
        position_ += count;
        remaining_ -= count;
        begin_ = 0;
        end_ = count;
    }
    std::size_t count = std::min(out.size(), end_ - begin_);
    std::memcpy(out.data(), buffer_.data() + begin_, count);
    begin_ += count;
    return count;
}

}  // namespace archive::dwc
