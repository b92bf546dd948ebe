#include "tools/dwc/archive_file.h"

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

ArchiveFile::ArchiveFile(const tools::ArchivePath& location)
    : name_(location.name), fd_(tools::openArchive(location, name_)), source_(fd_.get(), name_), reader_(readerFor(name_, source_)) {}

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
