#pragma once
// DWC's LZW decompression (see lzw_schedule.h), streaming from a source of
// compressed bytes into a sink, through bounded buffers.

#include <cstdint>
#include <memory>

#include "archive/common/byte_stream.h"

namespace archive::dwc {

// Decodes member after member with one string table and one set of buffers,
// made with the decoder and kept, so a member costs no allocation.
class LzwDecoder {
public:
    LzwDecoder();
    ~LzwDecoder();
    LzwDecoder(const LzwDecoder&) = delete;
    LzwDecoder& operator=(const LzwDecoder&) = delete;

    // As decodeLzw() below.
    void decode(ByteSource& compressed, ByteSink& out, std::uint64_t originalSize);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Decodes until `originalSize` bytes have come out (extra output of the last
// code is cut off). Throws FormatError on a code the table cannot hold yet, a
// non-zero control field, or compressed data that ends early. It reads
// `compressed` ahead in large pieces, so hand it only the member's bytes.
// One member with a decoder of its own.
void decodeLzw(ByteSource& compressed, ByteSink& out, std::uint64_t originalSize);

}  // namespace archive::dwc
