// Fuzzes one decoder at a time without the header reader in the way: the
// first byte picks the method (1 to 11), the next two the original size in
// KiB, and the rest is the member's compressed data.

#include <cstddef>
#include <cstdint>

#include "archive/common/byte_stream.h"
#include "archive/arc/member_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    archive::arc::MemberHeader header;
    header.method = static_cast<std::uint8_t>(1 + data[0] % 11);
    header.originalSize = (static_cast<std::uint32_t>(data[1]) | static_cast<std::uint32_t>(data[2]) << 8) * 1024u;
    header.compressedSize = static_cast<std::uint32_t>(size - 3);
    archive::MemorySource compressed({data + 3, size - 3});
    archive::DiscardingSink sink;
    (void)archive::arc::decodeMemberData(header, compressed, sink);  // a bad member is an outcome like any other
    return 0;
}
