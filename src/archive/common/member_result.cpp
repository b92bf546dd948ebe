/*
 * Turns a member's outcome into text: a fixed phrase for the status, with the message in
 * parentheses where it adds something.
 */
#include "archive/common/member_result.h"

namespace archive {

std::string describe(MemberStatus status) {
    switch (status) {
    case MemberStatus::ok: return "ok";
    case MemberStatus::crcMismatch: return "CRC error";
    case MemberStatus::sizeMismatch: return "size error";
    case MemberStatus::truncated: return "truncated archive";
    case MemberStatus::badData: return "damaged data";
    case MemberStatus::unsupported: return "unsupported";
    }
    // With no default case, compilers can warn about an unhandled enumerator; this line serves
    // values outside the enum.
    return "?";
}

std::string describeFailure(const MemberResult& result) {
    std::string status = describe(result.status);
    // Without the second test, a message equal to the phrase would give "CRC error (CRC error)".
    if (result.message.empty() || result.message == status) return status;
    return status + " (" + result.message + ")";
}

}  // namespace archive
