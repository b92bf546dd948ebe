#pragma once
// One decoder per ARC method, all behind this interface (the RLE90 stage that
// several methods end with is added by the method table, not here). A decoder
// serves member after member: each decode() starts afresh, and the buffers and
// tables it made for the first member are kept for the next, so a member costs
// no allocation and no clearing of memory it does not use.

#include <memory>

#include "archive/common/byte_stream.h"
#include "archive/arc/stage.h"

namespace archive::arc {

class Decoder {
public:
    virtual ~Decoder() = default;
    // Decodes one member's compressed bytes (the source ends where they end)
    // into `out`, stopping early once out.complete(). Throws FormatError for
    // data the method cannot have produced.
    virtual void decode(ByteSource& compressed, Stage& out) = 0;
};

std::unique_ptr<Decoder> makeStoredDecoder();
std::unique_ptr<Decoder> makeSqueezeDecoder();
std::unique_ptr<Decoder> makeOldCrunchDecoder(bool newHash);        // methods 5 to 7
std::unique_ptr<Decoder> makeLzwDecoder(unsigned maxBits, bool leadingBitsByte);  // 8, 9
std::unique_ptr<Decoder> makeCrushDecoder();                        // 10
std::unique_ptr<Decoder> makeDistillDecoder();                      // 11

}  // namespace archive::arc
