#pragma once
// An existing DWC archive opened for reading, and what the commands print
// about its members.

#include <cstdint>
#include <optional>
#include <string>

#include "archive/dwc/dwc_reader.h"
#include "archive/io/dos_file_stream.h"
#include "dos/file.h"
#include "dos/session.h"
#include "tools/common/archive_path.h"

namespace tools::dwc {

class ArchiveFile {
public:
    // Opens the archive; throws ToolError::archiveMissing() when it is
    // missing, unreadable, or no DWC archive (the message names it).
    ArchiveFile(dos::Session& session, const ArchivePath& location);

    const archive::dwc::DwcReader& reader() const { return reader_; }
    const std::string& name() const { return name_; }
    // Which file the archive is, so that nothing is written over it.
    std::optional<dos::FileIdentity> identity() const { return file_.identity(); }
    std::uint64_t size() const { return source_.size(); }

private:
    std::string name_;
    dos::File file_;
    archive::DosFileRandomAccess source_;
    archive::dwc::DwcReader reader_;
};

// "LZW" or "Stored" (or "Method 3" for an unknown one).
std::string methodName(const archive::dwc::MemberHeader& member);

// How much smaller the data is than the original, in whole percent (0 for empty members).
int savedPercent(std::uint64_t originalSize, std::uint64_t compressedSize);

}  // namespace tools::dwc
