/*
 * Expands run-length coded bytes that arrive in chunks of any size into the output buffer,
 * stopping early once the next stage is complete.
 */
#include "archive/arc/rle90.h"

#include <cstring>

namespace archive::arc {

void Rle90Expander::write(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    const std::uint8_t* end = data + bytes.size();
    while (data < end) {
        if (afterEscape_) {
            afterEscape_ = false;
            std::uint8_t count = *data++;
            if (count == 0) {
                out_.put(kEscape);
            } else {
                // The literal itself is already out, so 41 90 04 adds three more 41s. At most 254
                // bytes are written, which the storage's reserve holds because room() was called
                // after the previous step.
                std::memset(out_.cursor(), last_, count - 1u);
                out_.advance(count - 1u);
            }
            if (!out_.room()) return;
            continue;
        }
        // Literal bytes up to the next escape go on in one piece.
        auto* escape = static_cast<const std::uint8_t*>(std::memchr(data, kEscape, static_cast<std::size_t>(end - data)));
        const std::uint8_t* literalEnd = escape ? escape : end;
        if (literalEnd > data) {
            last_ = literalEnd[-1];
            if (!out_.append(data, static_cast<std::size_t>(literalEnd - data))) return;
        }
        data = literalEnd;
        if (escape) {
            // When the escape is a chunk's last byte, the loop ends here and the next write()
            // takes its first byte as the count.
            afterEscape_ = true;
            ++data;
        }
    }
}

}  // namespace archive::arc
