#include "tools/dwc/archive_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace dwc_tool {

namespace {

// Opens the reader, adding the archive's name to a complaint about its format.
archive::dwc::DwcReader readerFor(const std::string& name, const archive::dwc::RandomAccessSource& source) {
    try {
        return archive::dwc::DwcReader(source);
    } catch (const archive::FormatError& error) {
        throw archive::FormatError(name + ": " + error.what());
    }
}

}  // namespace

int ArchiveFile::openForReading(const ArchiveLocation& location) {
    if (!location.exists) throw ToolError(location.shownName + ": archive not found");
    int fd = open(location.hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ToolError(location.shownName + ": " + std::strerror(errno));
    return fd;
}

ArchiveFile::ArchiveFile(const ArchiveLocation& location)
    : name_(location.shownName), fd_(openForReading(location)), source_(fd_.get()), reader_(readerFor(name_, source_)) {}

std::string methodName(const archive::dwc::MemberHeader& member) {
    switch (static_cast<archive::dwc::Method>(member.method())) {
    case archive::dwc::Method::lzw: return "LZW";
    case archive::dwc::Method::stored: return "Stored";
    }
    return "Method " + std::to_string(member.method());
}

int savedPercent(std::uint64_t originalSize, std::uint64_t compressedSize) {
    if (originalSize == 0) return 0;
    return static_cast<int>((static_cast<double>(originalSize) - static_cast<double>(compressedSize)) * 100.0 / static_cast<double>(originalSize));
}

}  // namespace dwc_tool
