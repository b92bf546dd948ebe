// Fuzzes the DWC reader and the LZW decoder with arbitrary bytes: both must
// either succeed, report a bad member in its result, or throw FormatError,
// never crash, hang or read out of bounds; a member reported good came out
// at its full size.
//
// The input is read twice: as a whole archive (trailer, headers, every
// member's path, comment and data), and as a raw LZW stream whose expected
// size comes from its first two bytes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "archive/common/byte_stream.h"
#include "archive/dwc/dwc_reader.h"
#include "archive/dwc/lzw_decoder.h"
#include "fuzz_check.h"

namespace {

// Bounds the work one input can cause: LZW output may be thousands of times
// its input, and member sizes in headers are the fuzzer's to choose.
constexpr std::uint64_t kMaxOutput = 1 << 22;
constexpr std::uint32_t kMaxMembers = 256;

void readArchive(std::span<const std::uint8_t> bytes) {
    try {
        archive::dwc::MemoryRandomAccess source(bytes);
        archive::dwc::DwcReader reader(source);
        for (std::uint32_t i = 0; i < reader.memberCount() && i < kMaxMembers; ++i) {
            try {
                archive::dwc::MemberHeader member = reader.member(i);
                reader.path(member);
                reader.comment(member);
                if (member.originalSize > kMaxOutput) continue;
                archive::DiscardingSink out;
                const archive::MemberResult result = reader.extract(member, out);
                fuzz::require(!result.ok() || result.size == member.originalSize);  // a good member comes out whole
            } catch (const archive::FormatError&) {
            }
        }
    } catch (const archive::FormatError&) {
    }
}

void decodeRawLzw(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) return;
    std::uint64_t size = (std::uint64_t{bytes[0]} << 8 | bytes[1]) * 64;
    try {
        archive::MemorySource compressed(bytes.subspan(2));
        archive::DiscardingSink out;
        archive::dwc::decodeLzw(compressed, out, size);
    } catch (const archive::FormatError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    readArchive(bytes);
    decodeRawLzw(bytes);
    return 0;
}
