#pragma once
// What decoding one member came to, the same for every format: the ARC
// reader and the DWC reader both report a bad member with a status value,
// so that a program walks on to the next member and says why this one
// failed. Faults of the archive's structure (no further member can be found)
// are exceptions of each reader instead.

#include <cstdint>
#include <string>

namespace archive {

enum class MemberStatus { ok, crcMismatch, sizeMismatch, truncated, badData, unsupported };

// "CRC error", "size error", "truncated archive", "damaged data", "unsupported".
std::string describe(MemberStatus status);

struct [[nodiscard]] MemberResult {
    MemberStatus status = MemberStatus::ok;
    std::string message;         // why, when not ok
    std::uint64_t size = 0;      // bytes handed to the sink
    std::uint16_t crc = 0;       // the CRC-16 the format checks: ARC's of the decoded bytes, DWC's of the stored ones
    std::uint64_t discarded = 0; // decoded beyond the header's original size (ARC)
    bool ok() const { return status == MemberStatus::ok; }
};

// "CRC error", or the status with its message when that says more:
// "damaged data (invalid LZW code 400)".
std::string describeFailure(const MemberResult& result);

}  // namespace archive
