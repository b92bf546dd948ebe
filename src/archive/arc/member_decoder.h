#pragma once
// Decodes one member's data: the method's decoder, its RLE90 stage if it has
// one, the bound by the original size, and the checks of size and CRC.

#include <array>
#include <memory>

#include "archive/arc/archive_reader.h"
#include "archive/arc/decoder.h"
#include "archive/arc/member_header.h"
#include "archive/arc/rle90.h"
#include "archive/common/byte_stream.h"

namespace archive::arc {

// Decodes member after member with the same decoders and buffers: each
// method's decoder is made when the first member of that method comes and is
// kept for the next, so an archive of many small members pays for its
// decoders' tables and buffers once, not per member.
class MemberDecoder {
public:
    MemberDecoder();
    ~MemberDecoder();
    MemberDecoder(const MemberDecoder&) = delete;
    MemberDecoder& operator=(const MemberDecoder&) = delete;

    // `data` ends where the member's compressed bytes end. Never throws for
    // bad data: the result says what was wrong.
    MemberResult decode(const MemberHeader& header, ByteSource& data, ByteSink& sink);

private:
    Decoder* decoderFor(std::uint8_t method);

    static constexpr std::size_t kMethods = 12;   // file methods are 1 to 11
    std::array<std::unique_ptr<Decoder>, kMethods> decoders_;
    OutputStorage rleStorage_{Rle90Expander::kLongestRun};
};

// The same for a single member, with decoders of its own.
MemberResult decodeMemberData(const MemberHeader& header, ByteSource& data, ByteSink& sink);

}  // namespace archive::arc
