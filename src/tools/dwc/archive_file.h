#pragma once
// An existing DWC archive opened for reading, and what the commands print
// about its members.

#include <cstdint>
#include <optional>
#include <string>

#include "archive/dwc/dwc_reader.h"
#include "tools/common/host_file.h"
#include "tools/dwc/file_io.h"
#include "tools/dwc/locations.h"

namespace dwc_tool {

class ArchiveFile {
public:
    // Opens the archive; throws tools::ArchiveNotFound when it is missing or
    // unreadable, and FormatError (with the archive's name) when it is no DWC archive.
    explicit ArchiveFile(const tools::ArchivePath& location);

    const archive::dwc::DwcReader& reader() const { return reader_; }
    const std::string& name() const { return name_; }
    // Which host file the archive is, so that nothing is written over it.
    std::optional<tools::FileIdentity> identity() const { return tools::identityOf(fd_.get()); }

private:
    std::string name_;
    tools::UniqueFd fd_;
    archive::FileRandomAccess source_;
    archive::dwc::DwcReader reader_;
};

// "LZW" or "Stored" (or "Method 3" for an unknown one).
std::string methodName(const archive::dwc::MemberHeader& member);

// How much smaller the data is than the original, in whole percent (0 for empty members).
int savedPercent(std::uint64_t originalSize, std::uint64_t compressedSize);

}  // namespace dwc_tool
