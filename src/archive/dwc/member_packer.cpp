#include "archive/dwc/member_packer.h"

#include <array>

#include "archive/dwc/counting_sink.h"

namespace archive::dwc {

namespace {

constexpr std::size_t kChunkSize = 1 << 16;

}  // namespace

PackedMember MemberPacker::pack(ArchiveSink& sink, MemberInput& input, const std::string& name) {
    std::uint64_t start = sink.position();
    Pass lzw = packLzw(sink, input);
    if (lzw.complete && lzw.result.compressedSize <= lzw.result.originalSize && lzw.result.originalSize > 0) return lzw.result;

    sink.truncate(start);
    PackedMember stored = packStored(sink, input);
    std::uint64_t firstReading = lzw.result.originalSize;
    bool changed = lzw.complete ? stored.originalSize != firstReading : stored.originalSize < firstReading;
    if (changed) throw FormatError(name + ": changed while being packed");
    return stored;
}

MemberPacker::Pass MemberPacker::packLzw(ArchiveSink& sink, MemberInput& input) {
    ByteSource& source = input.restart();
    std::optional<std::uint64_t> expected = input.expectedSize();
    CountingSink counted(sink);
    encoder_->begin(counted);
    std::array<std::uint8_t, kChunkSize> chunk;
    Pass pass;
    pass.result.method = Method::lzw;
    while (std::size_t count = source.read(chunk)) {
        encoder_->write(std::span(chunk).first(count));
        pass.result.originalSize += count;
        if (expected && counted.count() > *expected) {
            pass.complete = false;
            return pass;
        }
    }
    encoder_->finish();
    pass.result.compressedSize = counted.count();
    pass.result.crc = counted.crc();
    return pass;
}

PackedMember MemberPacker::packStored(ArchiveSink& sink, MemberInput& input) {
    ByteSource& source = input.restart();
    CountingSink counted(sink);
    std::array<std::uint8_t, kChunkSize> chunk;
    while (std::size_t count = source.read(chunk)) counted.write(std::span(chunk).first(count));
    return {Method::stored, counted.count(), counted.count(), counted.crc()};
}

}  // namespace archive::dwc
