#pragma once
// Why a member (or the archive) failed, as PKUNPAK tells it: in its member
// line, and in its exit status, which is how a program that runs PKUNPAK
// (the conversion) learns the reason without reading the messages.
//
// Exit status, beyond the archivers' common 0, 1 and 2 (dos/exit_status.h):
//   3  a member's data is damaged or encrypted with a password (it did not
//      decode, or failed its CRC or size: ARC's password encryption leaves no
//      mark in the header, so encrypted data reads as damage), or the
//      archive's structure is damaged;
//   4  the archive is truncated;
//   5  a member's method is one PKUNPAK does not unpack.
// With several failures, the first that has one of these reasons decides; 1
// stays for the others (a name refused, a file not overwritten, a write
// error, no member matching).

#include <string>

#include "archive/arc/archive_reader.h"
#include "archive/common/member_result.h"

namespace tools::pkunpak {

enum class Failure { none, other, damagedOrEncrypted, truncated, unsupportedMethod };

Failure failureOf(archive::MemberStatus status);
Failure failureOf(archive::arc::ArchiveError::Reason reason);

// A failed member's reason in its line: "damaged, or encrypted with a
// password (CRC error)"; others as the reader words them ("truncated archive").
std::string describeMemberFailure(const archive::MemberResult& result);

// The exit status of a walk, from the failures met along it in order.
class ExitStatus {
public:
    void add(Failure failure);
    int value() const;

private:
    Failure first_ = Failure::none;       // the first with a reason of its own
    bool failed_ = false;
};

}  // namespace tools::pkunpak
