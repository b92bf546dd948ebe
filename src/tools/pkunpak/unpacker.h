#pragma once
// Extracts or tests the members of one archive, one line per member. A member
// is written only when its name is a plain 8.3 name, it would not overwrite a
// file that was there before (unless allowed), and its CRC and size checked
// out; otherwise the line says why and nothing is left behind.

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "archive/arc/archive_reader.h"
#include "archive/common/byte_stream.h"
#include "dos/session.h"
#include "tools/common/host_file.h"
#include "tools/common/member_name.h"

namespace pkunpak {

// The exit status for an archive that cannot be read at all.
constexpr int kNotAnArchive = 2;

struct UnpackOptions {
    bool testOnly = false;
    bool overwrite = false;
    std::vector<std::string> patterns;  // none: every member
    int archiveFd = -1;                 // the archive being read, which is never overwritten
};

class Unpacker {
public:
    Unpacker(dos::Session& session, std::ostream& out, UnpackOptions options);

    // Walks the archive; returns the exit status (0 when every member was
    // extracted or tested and verified, kNotAnArchive for no ARC file, 1
    // otherwise).
    int run(archive::ByteSource& archive, const std::string& archiveName);

private:
    bool testMember(archive::arc::ArchiveReader& reader, const archive::arc::Entry& entry);
    bool extractMember(archive::arc::ArchiveReader& reader, const archive::arc::Entry& entry);
    bool fail(const std::string& shownName, const std::string& reason);

    dos::Session& session_;
    std::ostream& out_;
    UnpackOptions options_;
    std::filesystem::path directory_;  // host path of the current DOS directory
    std::optional<tools::FileIdentity> archive_;  // the archive being read
    tools::MemberSelection selection_;
    std::set<std::string> written_;    // DOS names this run put in place
};

// A member's name as messages show it: with its ARC 6 subdirectory, and
// unprintable bytes escaped.
std::string shownMemberName(const archive::arc::Entry& entry);

}  // namespace pkunpak
