/*
 * Writes a run of three or more as byte, 0x90, count and a literal 0x90 as 0x90 0x00, so five 'a'
 * become 'a' 0x90 5.
 */
#include "archive/arc/support/encoders.h"

namespace arc_test {

Bytes encodeRle90(const Bytes& data) {
    constexpr std::uint8_t kEscape = 0x90;
    Bytes out;
    std::size_t i = 0;
    while (i < data.size()) {
        std::uint8_t byte = data[i];
        if (byte == kEscape) {
            out.push_back(kEscape);
            out.push_back(0);
            ++i;
            continue;
        }
        // A count fits one byte, so 300 equal bytes become runs of 255 and 45.
        std::size_t run = 1;
        while (i + run < data.size() && data[i + run] == byte && run < 255) ++run;
        out.push_back(byte);
        if (run == 2) out.push_back(byte);
        if (run >= 3) {
            out.push_back(kEscape);
            out.push_back(static_cast<std::uint8_t>(run));
        }
        i += run;
    }
    return out;
}

}  // namespace arc_test
