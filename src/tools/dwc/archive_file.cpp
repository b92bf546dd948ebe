/*
 * The ArchiveFile constructor builds a chain that runs in the order the members are declared: the
 * name, the file opened under it, the random-access source over that file, and the reader over
 * that source. Each link uses the ones before it, so reordering the declarations would break it.
 */
#include "tools/dwc/archive_file.h"

#include "tools/common/program.h"

namespace tools::dwc {

namespace {

// Opens the reader; an archive that is no DWC archive cannot be read at all.
archive::dwc::DwcReader readerFor(const std::string& name, const archive::dwc::RandomAccessSource& source) {
    try {
        return archive::dwc::DwcReader(source);
    } catch (const archive::FormatError& error) {
        throw ToolError::archiveMissing(name + ": " + error.what());
    }
}

}  // namespace

ArchiveFile::ArchiveFile(dos::Session& session, const ArchivePath& location)
    : name_(location.name), file_(openArchive(session, location, name_)), source_(file_, name_), reader_(readerFor(name_, source_)) {}

std::string methodName(const archive::dwc::MemberHeader& member) {
    switch (static_cast<archive::dwc::Method>(member.method())) {
    case archive::dwc::Method::lzw: return "LZW";
    case archive::dwc::Method::stored: return "Stored";
    }
    return "Method " + std::to_string(member.method());
}

int savedPercent(std::uint64_t originalSize, std::uint64_t compressedSize) {
    if (originalSize == 0) return 0;
    // Cut toward zero, and negative when packing made the data larger: 1000 bytes packed to 300
    // give 70, packed to 1100 they give -10.
    return static_cast<int>((static_cast<double>(originalSize) - static_cast<double>(compressedSize)) * 100.0 / static_cast<double>(originalSize));
}

}  // namespace tools::dwc
