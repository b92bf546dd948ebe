/*
 * Sorts the archive reader's results and errors into a few kinds of failure, words member failures
 * for the user and reduces a whole run to one exit status. The kinds that failureOf() returns are
 * what ExitStatus::add() collects and value() maps to a status.
 */
#include "tools/pkunpak/failure.h"

#include "tools/common/program.h"

namespace tools::pkunpak {

using archive::MemberStatus;
using archive::arc::ArchiveError;

Failure failureOf(MemberStatus status) {
    switch (status) {
    case MemberStatus::ok: return Failure::none;
    case MemberStatus::crcMismatch:
    case MemberStatus::sizeMismatch:
    case MemberStatus::badData: return Failure::damagedOrEncrypted;
    case MemberStatus::truncated: return Failure::truncated;
    case MemberStatus::unsupported: return Failure::unsupportedMethod;
    }
    return Failure::other;
}

Failure failureOf(ArchiveError::Reason reason) {
    switch (reason) {
    case ArchiveError::Reason::damaged: return Failure::damagedOrEncrypted;
    case ArchiveError::Reason::truncated: return Failure::truncated;
    // A file that is not an ARC has no kind of its own and ends as other.
    case ArchiveError::Reason::notArc: break;
    }
    return Failure::other;
}

std::string describeMemberFailure(const archive::MemberResult& result) {
    if (failureOf(result.status) != Failure::damagedOrEncrypted) return archive::describeFailure(result);
    // The reader's own words for what it found: "CRC error", "crunched data packed with 95 bits, not 12".
    const std::string found = result.message.empty() ? archive::describe(result.status) : result.message;
    return "damaged, or encrypted with a password (" + found + ")";
}

void ExitStatus::add(Failure failure) {
    if (failure == Failure::none) return;
    failed_ = true;
    // Other is noted only in failed_, so a later, more telling kind can still take first place:
    // other, truncated, damaged ends as exitTruncated.
    if (first_ == Failure::none && failure != Failure::other) first_ = failure;
}

int ExitStatus::value() const {
    switch (first_) {
    case Failure::damagedOrEncrypted: return dos::exitDamagedOrEncrypted;
    case Failure::truncated: return dos::exitTruncated;
    case Failure::unsupportedMethod: return dos::exitUnsupportedMethod;
    case Failure::none:
    case Failure::other: break;
    }
    // Reached with failed_ set only when other was the sole kind of failure added.
    return failed_ ? dos::exitNotAllDone : dos::exitSuccess;
}

}  // namespace tools::pkunpak
