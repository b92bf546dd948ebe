#pragma once
// Reads a DWC archive: the trailer at its end, the member headers before it,
// and each member's data, decoded with its method and checked against its CRC
// (over the compressed bytes) and its original size. Headers are read when
// asked for, and data streams through bounded buffers, so memory stays the
// same whatever the archive holds. One reader decodes every member with the
// same LZW decoder, so it is for one thread at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "archive/common/byte_stream.h"
#include "archive/common/member_result.h"
#include "archive/dwc/dwc_layout.h"
#include "archive/dwc/lzw_decoder.h"
#include "archive/dwc/random_access.h"

namespace archive::dwc {

class DwcReader {
public:
    // Reads and checks the trailer; throws FormatError when `archive` is no DWC archive.
    explicit DwcReader(const RandomAccessSource& archive);

    const Trailer& trailer() const { return trailer_; }
    std::uint32_t memberCount() const { return trailer_.memberCount; }

    // The header of member `index` (< memberCount()), checked against the archive's size.
    MemberHeader member(std::uint32_t index) const;

    // The directory path ("SUB\DIR\") and the comment kept after a member's data; empty when none.
    std::string path(const MemberHeader& member) const;
    std::string comment(const MemberHeader& member) const;

    // Decodes a member into `out` and says how that went, as the ARC reader
    // does: crcMismatch (over the stored bytes, reported before what the
    // decoder found), sizeMismatch for a stored member of two sizes, badData
    // for damaged LZW data, unsupported for an unknown method or an encrypted
    // member. A damaged member may already have written part of its bytes to
    // `out`. Only a failure to read the archive itself is thrown.
    MemberResult extract(const MemberHeader& member, ByteSink& out) const;

    // The member's data block as it is in the archive (data, path, comment),
    // for carrying it into another archive unchanged.
    RangeSource rawBlock(const MemberHeader& member) const;

private:
    std::string textAfterData(const MemberHeader& member, std::uint64_t skip, std::uint8_t size) const;
    MemberResult decodeMethod(const MemberHeader& member, ByteSource& compressed, ByteSink& out) const;

    const RandomAccessSource& archive_;
    Trailer trailer_;
    std::uint64_t headersStart_ = 0;
    mutable std::unique_ptr<LzwDecoder> lzw_;   // made for the first LZW member, kept for the others
};

}  // namespace archive::dwc
