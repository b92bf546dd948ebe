#pragma once
// Extracts or tests the members of one archive, one line per member. Which
// members are written, under what name and over what, is the archivers'
// extraction policy (tools/common/member_writer.h); a member whose CRC or
// size does not check out leaves nothing behind, and its line says why.

#include <optional>
#include <string>
#include <vector>

#include "archive/arc/archive_reader.h"
#include "archive/common/byte_stream.h"
#include "dos/file.h"
#include "dos/session.h"
#include "tools/common/member_name.h"
#include "tools/common/output.h"

namespace tools::pkunpak {

struct UnpackOptions {
    bool testOnly = false;
    bool overwrite = false;
    std::vector<std::string> patterns;         // none: every member
    std::optional<dos::FileIdentity> archive;  // the archive being read, which is never overwritten
};

class Unpacker {
public:
    Unpacker(dos::Session& session, Output& out, UnpackOptions options);

    // Walks the archive; returns the exit status: 0 when every member was
    // extracted or tested and verified, else the status of the failures met
    // (failure.h). Throws tools::ToolError::archiveMissing() when it is no ARC
    // file.
    int run(archive::ByteSource& archive, const std::string& archiveName);

private:
    dos::Session& session_;
    Output& out_;
    UnpackOptions options_;
    MemberSelection selection_;
};

// A member's name as messages show it: with its ARC 6 subdirectory, and
// unprintable bytes escaped.
std::string shownMemberName(const archive::arc::Entry& entry);

}  // namespace tools::pkunpak
