/*
 * Splits each chunk at the size limit: with limit 10 and 8 written, 5 bytes give 2 to CRC and
 * sink, 3 discarded.
 */
#include "archive/arc/stage.h"

#include <algorithm>

namespace archive::arc {

void MemberOutput::write(std::span<const std::uint8_t> bytes) {
    auto room = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), limit_ - written_));
    if (room > 0) {
        auto kept = bytes.first(room);
        crc_.update(kept);
        sink_.write(kept);
        written_ += room;
    }
    discarded_ += bytes.size() - room;
}

}  // namespace archive::arc
