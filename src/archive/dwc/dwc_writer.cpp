#include "archive/dwc/dwc_writer.h"

#include <array>
#include <limits>
#include <stdexcept>

#include "archive/common/crc16.h"
#include "archive/dwc/lzw_encoder.h"

namespace archive::dwc {

namespace {

constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kChunkSize = 1 << 16;

// Passes bytes on to the archive while counting them and taking their CRC.
class CountingSink : public ByteSink {
public:
    explicit CountingSink(ByteSink& inner) : inner_(inner) {}
    void write(std::span<const std::uint8_t> bytes) override {
        inner_.write(bytes);
        crc_.update(bytes);
        count_ += bytes.size();
    }
    std::uint64_t count() const { return count_; }
    std::uint16_t crc() const { return crc_.value(); }

private:
    ByteSink& inner_;
    Crc16 crc_;
    std::uint64_t count_ = 0;
};

std::uint32_t checkedSize(std::uint64_t size, const std::string& name) {
    if (size > kMaxOffset) throw FormatError(name + ": too large for a DWC archive (4 GiB at most)");
    return static_cast<std::uint32_t>(size);
}

}  // namespace

std::uint32_t DwcWriter::startMember() {
    if (finished_) throw std::logic_error("DWC archive already finished");
    if (members_.size() >= kMaxMembers) throw FormatError("too many members for a DWC archive (65535 at most)");
    return checkedSize(sink_.position(), "archive");
}

const MemberHeader& DwcWriter::record(MemberHeader header) {
    checkedSize(std::uint64_t{header.dataOffset} + header.blockSize(), "archive");
    members_.push_back(std::move(header));
    return members_.back();
}

DwcWriter::PackResult DwcWriter::packLzw(MemberInput& input) {
    ByteSource& source = input.restart();
    std::optional<std::uint64_t> expected = input.expectedSize();
    CountingSink counted(sink_);
    LzwEncoder encoder(counted);
    std::array<std::uint8_t, kChunkSize> chunk;
    PackResult result;
    while (std::size_t count = source.read(chunk)) {
        encoder.write(std::span(chunk).first(count));
        result.inputSize += count;
        if (expected && counted.count() > *expected) {
            result.complete = false;
            return result;
        }
    }
    encoder.finish();
    result.outputSize = counted.count();
    result.crc = counted.crc();
    return result;
}

DwcWriter::PackResult DwcWriter::packStored(MemberInput& input) {
    ByteSource& source = input.restart();
    CountingSink counted(sink_);
    std::array<std::uint8_t, kChunkSize> chunk;
    while (std::size_t count = source.read(chunk)) counted.write(std::span(chunk).first(count));
    return {counted.count(), counted.count(), counted.crc(), true};
}

const MemberHeader& DwcWriter::add(const std::string& name, std::int64_t modified, MemberInput& input) {
    if (name.size() > kMaxNameLength) throw std::invalid_argument("DWC member name too long: " + name);
    std::uint32_t start = startMember();
    MemberHeader header;
    header.name = name;
    header.modified = modified;
    header.dataOffset = start;

    PackResult packed = packLzw(input);
    header.methodByte = static_cast<std::uint8_t>(Method::lzw);
    // A tie keeps LZW; an empty member is stored, leaving nothing to decode.
    if (!packed.complete || packed.outputSize > packed.inputSize || packed.inputSize == 0) {
        sink_.truncate(start);
        PackResult first = packed;
        packed = packStored(input);
        bool changed = first.complete ? packed.inputSize != first.inputSize : packed.inputSize < first.inputSize;
        if (changed) throw FormatError(name + ": changed while being packed");
        header.methodByte = static_cast<std::uint8_t>(Method::stored);
    }
    header.originalSize = checkedSize(packed.inputSize, name);
    header.compressedSize = checkedSize(packed.outputSize, name);
    header.crc = packed.crc;
    return record(std::move(header));
}

const MemberHeader& DwcWriter::copy(const MemberHeader& member, ByteSource& block) {
    MemberHeader header = member;
    header.dataOffset = startMember();
    // The data's CRC is checked on the way, so that a damaged member is never
    // carried into a new archive as if it were sound.
    LimitedSource data(block, member.compressedSize);
    CountingSink counted(sink_);
    std::array<std::uint8_t, kChunkSize> chunk;
    while (std::size_t count = data.read(chunk)) counted.write(std::span(chunk).first(count));
    std::uint16_t dataCrc = counted.crc();
    while (std::size_t count = block.read(chunk)) counted.write(std::span(chunk).first(count));
    if (counted.count() != member.blockSize()) throw FormatError(member.name + ": data block truncated");
    if (member.hasCrc && dataCrc != member.crc) throw FormatError(member.name + ": CRC error, not carried over");
    header.crc = dataCrc;
    header.hasCrc = true;
    return record(std::move(header));
}

void DwcWriter::finish(std::int64_t archiveTime) {
    if (finished_) throw std::logic_error("DWC archive already finished");
    std::array<std::uint8_t, kHeaderSize> headerBytes;
    for (const MemberHeader& member : members_) {
        encodeHeader(member, headerBytes);
        sink_.write(headerBytes);
    }
    Trailer trailer;
    trailer.archiveTime = archiveTime;
    trailer.memberCount = static_cast<std::uint32_t>(members_.size());
    std::array<std::uint8_t, kTrailerSize> trailerBytes;
    encodeTrailer(trailer, trailerBytes);
    sink_.write(trailerBytes);
    finished_ = true;
}

}  // namespace archive::dwc
