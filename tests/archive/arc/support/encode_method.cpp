/*
 * Maps a method number to its chain of encoders. RLE90 is applied here for methods 3 and 6 to 8,
 * while encodeCrushed() runs it itself; methods 1 and 2 copy the data, and numbers without an
 * encoder throw.
 */
#include <stdexcept>
#include <string>

#include "archive/arc/support/encoders.h"

namespace arc_test {

Bytes encodeMethod(std::uint8_t method, const Bytes& data) {
    switch (method) {
    case 1:
    case 2: return data;
    case 3: return encodeRle90(data);
    case 5: return encodeOldCrunch(data, false);
    case 6: return encodeOldCrunch(encodeRle90(data), false);
    case 7: return encodeOldCrunch(encodeRle90(data), true);
    case 8: return encodeLzw(encodeRle90(data), 12);
    case 9: return encodeLzw(data, 13);
    case 10: return encodeCrushed(data);
    case 11: return encodeDistilled(data);
    default: throw std::invalid_argument("no test encoder for method " + std::to_string(method));
    }
}

}  // namespace arc_test
