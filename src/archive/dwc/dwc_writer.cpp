/*
 * Adding a member takes the same three steps whether it is packed here, packed elsewhere or
 * copied: startMember() checks the limits and gives the sink's position as the data offset, the
 * data goes to the sink, and record() keeps the header. As record() comes last, a member that
 * fails midway may leave bytes in the sink but no header pointing at them. finish() writes the
 * kept headers in the order they were added and closes the writer.
 */
#include "archive/dwc/dwc_writer.h"

#include <array>
#include <limits>
#include <stdexcept>

#include "archive/dwc/stream_helpers.h"

namespace archive::dwc {

namespace {

constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();

std::uint32_t checkedSize(std::uint64_t size, const std::string& name) {
    if (size > kMaxOffset) throw FormatError(name + ": too large for a DWC archive (4 GiB at most)");
    return static_cast<std::uint32_t>(size);
}

}  // namespace

std::uint32_t DwcWriter::startMember(const std::string& name) {
    if (finished_) throw std::logic_error("DWC archive already finished");
    if (name.size() > kMaxNameLength) throw std::invalid_argument("DWC member name too long: " + name);
    if (members_.size() >= kMaxMembers) throw FormatError("too many members for a DWC archive (65535 at most)");
    return checkedSize(sink_.position(), "archive");
}

const MemberHeader& DwcWriter::record(MemberHeader header) {
    // The start was checked before the data was written, but the block's end must fit in 32 bits
    // too: a start of 4294967000 with a block of 500 bytes ends at 4294967500 and throws.
    checkedSize(std::uint64_t{header.dataOffset} + header.blockSize(), "archive");
    members_.push_back(std::move(header));
    // Refers into the vector, so it is good only until the next member is added.
    return members_.back();
}

const MemberHeader& DwcWriter::add(const std::string& name, std::int64_t modified, MemberInput& input) {
    std::uint32_t start = startMember(name);
    if (!packer_) packer_ = std::make_unique<MemberPacker>(effort_);
    PackedMember packed = packer_->pack(sink_, input, name);
    return record(headerOf(name, modified, packed, start));
}

const MemberHeader& DwcWriter::addPacked(const std::string& name, std::int64_t modified, const PackedMember& packed, ByteSource& data) {
    std::uint32_t start = startMember(name);
    std::uint64_t copied = copyAll(data, sink_);
    // Only the length is checked here; packed.crc goes into the header as given.
    if (copied != packed.compressedSize) throw FormatError(name + ": packed data lost on the way (" + std::to_string(copied) + " bytes)");
    return record(headerOf(name, modified, packed, start));
}

MemberHeader DwcWriter::headerOf(const std::string& name, std::int64_t modified, const PackedMember& packed, std::uint32_t start) {
    MemberHeader header;
    header.name = name;
    header.modified = modified;
    header.dataOffset = start;
    header.methodByte = static_cast<std::uint8_t>(packed.method);
    header.originalSize = checkedSize(packed.originalSize, name);
    header.compressedSize = checkedSize(packed.compressedSize, name);
    header.crc = packed.crc;
    return header;
}

const MemberHeader& DwcWriter::copy(const MemberHeader& member, ByteSource& block) {
    MemberHeader header = member;
    header.dataOffset = startMember(member.name);
    // The data's CRC is checked on the way, so that a damaged member is never
    // carried into a new archive as if it were sound.
    LimitedSource data(block, member.compressedSize);
    CountingSink counted(sink_);
    copyAll(data, counted);
    // Must be taken between the two copies: the member's CRC leaves out the path and comment that
    // the second copy sends through the same sink, while the count has to cover the whole block.
    std::uint16_t dataCrc = counted.crc();
    copyAll(block, counted);
    if (counted.count() != member.blockSize()) throw FormatError(member.name + ": data block truncated");
    if (member.hasCrc && dataCrc != member.crc) throw FormatError(member.name + ": CRC error, not carried over");
    // A member whose old header was too short for a CRC gains the computed one here.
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
    // Keeps its default header and trailer sizes, which match the bytes written here; DwcReader
    // locates the headers by them.
    Trailer trailer;
    trailer.archiveTime = archiveTime;
    trailer.memberCount = static_cast<std::uint32_t>(members_.size());
    std::array<std::uint8_t, kTrailerSize> trailerBytes;
    encodeTrailer(trailer, trailerBytes);
    sink_.write(trailerBytes);
    finished_ = true;
}

}  // namespace archive::dwc
