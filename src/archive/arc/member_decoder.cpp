#include "archive/arc/member_decoder.h"

#include "archive/arc/method.h"

namespace archive::arc {

MemberDecoder::MemberDecoder() = default;
MemberDecoder::~MemberDecoder() = default;

Decoder* MemberDecoder::decoderFor(std::uint8_t method) {
    // Method 0 passes this bound, but makeDecoder returns null for it, so its slot stays empty and
    // decode reports it as unsupported.
    if (method >= kMethods) return nullptr;
    std::unique_ptr<Decoder>& decoder = decoders_[method];
    if (!decoder) decoder = makeDecoder(method);
    return decoder.get();
}

MemberResult MemberDecoder::decode(const MemberHeader& header, ByteSource& data, ByteSink& sink) {
    Decoder* decoder = decoderFor(header.method);
    if (!decoder) return {MemberStatus::unsupported, "unknown method " + std::to_string(header.method)};

    MemberOutput output(sink, header.originalSize);
    MemberResult result;
    try {
        if (header.originalSize == 0 && header.compressedSize == 0) {
            // An empty file stored as no data, whatever the method: there is
            // nothing to decode (not even a squeezed tree or a distilled code).
        } else if (endsWithRle90(header.method)) {
            Rle90Expander rle(output, rleStorage_);
            decoder->decode(data, rle);
            rle.finish();
        } else {
            decoder->decode(data, output);
        }
    } catch (const FormatError& error) {
        // PAK's methods are known only from one decoder; ARC 7 reused 10 for
        // a method nobody documented. Data they cannot decode is "unsupported".
        bool pak = header.method == 10 || header.method == 11;
        result.status = pak ? MemberStatus::unsupported : MemberStatus::badData;
        result.message = pak ? methodName(header.method) + " data cannot be decoded (" + error.what() + ")" : error.what();
    }
    result.size = output.written();
    result.crc = output.crc();
    result.discarded = output.discarded();
    if (result.status != MemberStatus::ok) return result;
    if (result.size != header.originalSize) {
        result.status = MemberStatus::sizeMismatch;
        result.message = "decoded " + std::to_string(result.size) + " bytes, the header says " + std::to_string(header.originalSize);
    } else if (result.crc != header.crc) {
        result.status = MemberStatus::crcMismatch;
        result.message = "CRC error";
    }
    return result;
}

MemberResult decodeMemberData(const MemberHeader& header, ByteSource& data, ByteSink& sink) {
    MemberDecoder decoder;
    return decoder.decode(header, data, sink);
}

}  // namespace archive::arc
