// Method 8's and 9's LZW without CLEAR: codes from 257, widths 9 up to
// maxBits, packed LSB first in groups of eight codes.

#include <map>

#include "archive/arc/support/bit_writer.h"
#include "archive/arc/support/encoders.h"

namespace arc_test {

Bytes encodeLzw(const Bytes& data, unsigned maxBits) {
    LsbBitWriter out;
    if (maxBits == 12) out.write(12, 8);
    if (data.empty()) return out.bytes();
    std::map<std::pair<std::uint32_t, std::uint8_t>, std::uint32_t> strings;
    std::uint32_t next = 257;
    unsigned width = 9;
    std::uint32_t code = data[0];
    auto emit = [&](std::uint32_t value) {
        // The decoder widens before reading once next exceeds the width's range;
        // `next` here is one ahead of the decoder's.
        out.write(value, width);
    };
    for (std::size_t i = 1; i < data.size(); ++i) {
        auto found = strings.find({code, data[i]});
        if (found != strings.end()) {
            code = found->second;
            continue;
        }
        emit(code);
        if (next < (1u << maxBits)) strings[{code, data[i]}] = next++;
        if (next > (1u << width) && width < maxBits) ++width;
        code = data[i];
    }
    emit(code);
    return out.bytes();
}

}  // namespace arc_test
