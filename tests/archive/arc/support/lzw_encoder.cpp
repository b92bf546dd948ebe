// Method 8's and 9's LZW: codes from 257, widths 9 up to maxBits, packed LSB
// first in groups of eight codes; CLEAR only when asked for.

#include <map>

#include "archive/arc/support/bit_writer.h"
#include "archive/arc/support/encoders.h"

namespace arc_test {

Bytes encodeLzw(const Bytes& data, unsigned maxBits, std::size_t clearAfter) {
    constexpr std::uint32_t kClear = 256;
    LsbBitWriter out;
    if (maxBits == 12) out.write(12, 8);
    if (data.empty()) return out.bytes();
    std::map<std::pair<std::uint32_t, std::uint8_t>, std::uint32_t> strings;
    std::uint32_t next = 257;
    unsigned width = 9;
    unsigned inGroup = 0;        // codes written in the current group of eight
    std::size_t sinceClear = 0;  // codes written since the table was last emptied
    std::uint32_t code = data[0];
    auto emit = [&](std::uint32_t value) {
        // The decoder widens before reading once next exceeds the width's range;
        // `next` here is one ahead of the decoder's.
        out.write(value, width);
        inGroup = (inGroup + 1) % 8;
        ++sinceClear;
    };
    for (std::size_t i = 1; i < data.size(); ++i) {
        auto found = strings.find({code, data[i]});
        if (found != strings.end()) {
            code = found->second;
            continue;
        }
        emit(code);
        if (clearAfter != 0 && sinceClear == clearAfter) {
            // No string for this code: CLEAR comes where the decoder, one
            // string behind, would read the next code, at the width it
            // would read it with; then the group is padded, as arc pads it.
            if (next >= (1u << width) && width < maxBits) ++width;
            emit(kClear);
            while (inGroup != 0) emit(0);
            strings.clear();
            next = 257;
            width = 9;
            sinceClear = 0;
            code = data[i];
            continue;
        }
        if (next < (1u << maxBits)) strings[{code, data[i]}] = next++;
        if (next > (1u << width) && width < maxBits) ++width;
        code = data[i];
    }
    emit(code);
    return out.bytes();
}

}  // namespace arc_test
