#pragma once
// The one rule for the name under which an archived member is written,
// shared by both archivers (which write members and pack files) and by the
// conversion's check of a new archive against its ARC (which must name
// members exactly as the unpacker did):
//  - a valid 8.3 DOS name that is no device name is that DOS name, in upper
//    case, to DOS: an existing file of that DOS name is the member's file,
//    and two such members equal but for case are one file. A new file is
//    made in the member's own spelling through the layer's long-name calls
//    ("coreutil.txt" stays "coreutil.txt" on the host, and is COREUTIL.TXT
//    to DOS), so a file packed again keeps it;
//  - any other safe long name (dos_name.h: 1 to 12 bytes, no path, no
//    drive, not "." or "..", no control byte; a device name among them) is
//    written under its own bytes through the layer's long-name calls
//    (dos/vocabulary.h Named::longName), so DOS sees it under its alias;
//  - anything else is refused, with the reason.
// A stored name, which may hold any bytes, is shown in messages escaped;
// the archivers' line for each member shows an 8.3 name as DOS shows it.

#include <string>
#include <string_view>

namespace dos {

struct MemberName {
    enum class Kind { dosName, longName, refused };
    Kind kind = Kind::refused;
    std::string name;      // what tells it from other members in one directory: the DOS name
                           // (upper case) or the long name as stored; empty when refused
    std::string spelling;  // the name as stored, which a new file takes ("coreutil.txt"); empty when refused
    std::string reason;    // why it is refused ("holds a path", ...)

    bool refused() const { return kind == Kind::refused; }
};

MemberName memberName(std::string_view stored);

// The stored name fit for a message: bytes outside printable ASCII as \xNN,
// so that a hostile name cannot drive the terminal.
std::string printableName(std::string_view stored);

// A member's name in the archivers' line for it: an 8.3 name as DOS shows
// it ("coreutil.txt" as COREUTIL.TXT), any other as printableName() shows it.
std::string memberLineName(std::string_view stored);

}  // namespace dos
