/*
 * Works from the archive's end backwards: the constructor turns the trailer into the position of
 * the first header, and member() finds any header from that by its index. The header it returns
 * then tells path(), comment(), rawBlock() and extract() where to read. extract() puts a CRC tap
 * on the compressed side of decodeMethod() and a byte counter on its output side, and settles the
 * result from both afterwards.
 */
#include "archive/dwc/dwc_reader.h"

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "archive/common/crc16.h"
#include "archive/dwc/lzw_decoder.h"
#include "archive/dwc/stream_helpers.h"

namespace archive::dwc {

namespace {

// Passes a source through while taking the CRC of what goes by.
class CrcSource : public ByteSource {
public:
    explicit CrcSource(ByteSource& inner) : inner_(inner) {}
    std::size_t read(std::span<std::uint8_t> buffer) override {
        std::size_t count = inner_.read(buffer);
        crc_.update(buffer.first(count));
        return count;
    }
    // Reads what is left, for the CRC of the whole.
    void drain() {
        std::array<std::uint8_t, 1 << 14> scratch;
        while (read(scratch) > 0) {
        }
    }
    std::uint16_t crc() const { return crc_.value(); }

private:
    ByteSource& inner_;
    Crc16 crc_;
};

std::string hex16(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Counts what reaches the sink.
class SizeCountingSink : public ByteSink {
public:
    explicit SizeCountingSink(ByteSink& inner) : inner_(inner) {}
    void write(std::span<const std::uint8_t> bytes) override {
        inner_.write(bytes);
        count_ += bytes.size();
    }
    std::uint64_t count() const { return count_; }

private:
    ByteSink& inner_;
    std::uint64_t count_ = 0;
};

}  // namespace

// Decodes with the member's method; a fault of the data is the result, not an exception.
MemberResult DwcReader::decodeMethod(const MemberHeader& member, ByteSource& compressed, ByteSink& out) const {
    // Tested before the switch because method() masks the flags off: a method byte of 0x41 would
    // pass as method 1, and its encrypted bytes would go to the LZW decoder.
    if (member.encrypted()) return {MemberStatus::unsupported, "encrypted, not supported"};
    switch (static_cast<Method>(member.method())) {
    case Method::stored:
        if (member.compressedSize != member.originalSize)
            return {MemberStatus::sizeMismatch,
                    "stored with " + std::to_string(member.compressedSize) + " bytes for " + std::to_string(member.originalSize)};
        copyAll(compressed, out);
        return {};
    case Method::lzw:
        if (!lzw_) lzw_ = std::make_unique<LzwDecoder>();
        try {
            lzw_->decode(compressed, out, member.originalSize);
        } catch (const FormatError& error) {
            return {MemberStatus::badData, error.what()};
        }
        return {};
    }
    return {MemberStatus::unsupported, "unknown method " + std::to_string(member.method())};
}

DwcReader::DwcReader(const RandomAccessSource& archive) : archive_(archive) {
    std::uint64_t size = archive.size();
    // Keeps the unsigned subtraction below from wrapping to a huge offset.
    if (size < kTrailerSize) throw FormatError("not a DWC archive (too short)");
    std::array<std::uint8_t, kTrailerSize> bytes;
    readExactlyAt(archive, size - kTrailerSize, bytes, "trailer");
    trailer_ = decodeTrailer(bytes);
    // Uses the sizes the trailer states, in 64 bits so that the product cannot overflow. With a
    // 27-byte trailer, 34-byte headers and 3 members it is 129, so in a 1000-byte archive the
    // headers start at 871.
    std::uint64_t directorySize = trailer_.trailerSize + std::uint64_t{trailer_.headerSize} * trailer_.memberCount;
    if (directorySize > size)
        throw FormatError("damaged DWC trailer (" + std::to_string(trailer_.memberCount) + " members do not fit in " + std::to_string(size) + " bytes)");
    headersStart_ = size - directorySize;
}

MemberHeader DwcReader::member(std::uint32_t index) const {
    if (index >= trailer_.memberCount) throw FormatError("no member " + std::to_string(index));
    std::vector<std::uint8_t> bytes(trailer_.headerSize);
    readExactlyAt(archive_, headersStart_ + std::uint64_t{index} * trailer_.headerSize, bytes, "member header");
    MemberHeader header = decodeHeader(bytes);
    if (header.dataOffset + header.blockSize() > archive_.size())
        throw FormatError(header.name + ": data goes beyond the end of the archive");
    return header;
}

std::string DwcReader::textAfterData(const MemberHeader& member, std::uint64_t skip, std::uint8_t size) const {
    if (size == 0) return {};
    std::vector<std::uint8_t> bytes(size);
    // The path follows the compressed bytes and the comment follows the path: with data at 100, 50
    // compressed bytes and a path size of 9, path() reads at 150 and comment() at 159.
    readExactlyAt(archive_, member.dataOffset + std::uint64_t{member.compressedSize} + skip, bytes, "member path or comment");
    std::string text(bytes.begin(), bytes.end());
    // With no NUL in the field, find() gives npos and the whole field is kept.
    return text.substr(0, text.find('\0'));
}

std::string DwcReader::path(const MemberHeader& member) const { return textAfterData(member, 0, member.pathSize); }

std::string DwcReader::comment(const MemberHeader& member) const { return textAfterData(member, member.pathSize, member.commentSize); }

RangeSource DwcReader::rawBlock(const MemberHeader& member) const { return RangeSource(archive_, member.dataOffset, member.blockSize()); }

MemberResult DwcReader::extract(const MemberHeader& member, ByteSink& out) const {
    RangeSource data(archive_, member.dataOffset, member.compressedSize);
    CrcSource checked(data);
    SizeCountingSink counted(out);
    MemberResult result = decodeMethod(member, checked, counted);
    // The decoder may stop early or never start, as for an encrypted member, but the stored CRC
    // covers all the compressed bytes. Without this, the comparison below could call such a member
    // damaged when its bytes are intact.
    checked.drain();
    // A damaged member is reported by its CRC first: that is the plain fact,
    // the decoder's complaint only a consequence of it.
    if (member.hasCrc && checked.crc() != member.crc)
        result = {MemberStatus::crcMismatch, "archive says " + hex16(member.crc) + ", data gives " + hex16(checked.crc())};
    // Filled in last, because a CRC mismatch replaces the whole result.
    result.size = counted.count();
    result.crc = checked.crc();
    return result;
}

}  // namespace archive::dwc
