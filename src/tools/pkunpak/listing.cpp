/*
 * Prints a table of an archive's members from their headers, without unpacking any data.
 * listArchive() pulls entries from the reader one by one and sends each row through line(), which
 * the total row shares so that the columns agree. If the archive turns out bad midway, the rows
 * already printed stay, followed by the error, a total of what was read and the reader's notes.
 * The exit status comes from that error alone, so damage inside a member's data does not show
 * here.
 */
#include "tools/pkunpak/listing.h"

#include <cstdio>
#include <utility>

#include "archive/arc/archive_reader.h"
#include "tools/common/program.h"
#include "tools/pkunpak/failure.h"
#include "tools/pkunpak/unpacker.h"

namespace tools::pkunpak {

namespace {

// Rounds to a whole percent by adding half of `original` before the division: 1000 bytes packed to
// 377 give (37700 + 500) / 1000 = 38, so 62%. A member that grew from 10 bytes to 15 gives 100 -
// 150, which wraps in unsigned arithmetic and becomes -50 in the cast to a signed type.
std::string savings(std::uint64_t original, std::uint64_t compressed) {
    if (original == 0) return "  0%";
    auto percent = static_cast<long long>(100 - (compressed * 100 + original / 2) / original);
    char text[8];
    std::snprintf(text, sizeof text, "%3lld%%", percent);
    return text;
}

std::string line(const std::string& name, std::uint64_t original, const std::string& method, const std::string& ratio, std::uint64_t compressed,
                 const std::string& rest) {
    char text[160];
    std::snprintf(text, sizeof text, "%-14s %9llu  %-9s %4s %9llu  %s", name.c_str(), static_cast<unsigned long long>(original), method.c_str(),
                  ratio.c_str(), static_cast<unsigned long long>(compressed), rest.c_str());
    std::string result = text;
    // A row without a `rest` would end in the blanks the format puts before it.
    result.erase(result.find_last_not_of(' ') + 1);
    return result;
}

std::string dateAndTime(const dos_time::DosDateTime& stamp) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d  %02d:%02d:%02d", stamp.month(), stamp.day(), stamp.year() % 100, stamp.hour(),
                  stamp.minute(), stamp.second());
    return text;
}

}  // namespace

int listArchive(archive::ByteSource& archive, const std::string& archiveName, Output& out) {
    archive::arc::ArchiveReader reader(archive);
    // The heading comes once the archive is known to be an ARC file (or a
    // damaged one): a file that is none gets one error line and no listing.
    bool headed = false;
    auto heading = [&] {
        if (std::exchange(headed, true)) return;
        out << "Archive: " << archiveName << '\n'
            << "Name              Length  Method      SF   Size now  Date      Time      CRC\n"
            << "============  ==========  ========  ====  ========  ========  ========  ====\n";
    };
    std::uint64_t totalOriginal = 0, totalCompressed = 0, count = 0;
    ExitStatus status;
    try {
        while (auto entry = reader.next()) {
            heading();
            using archive::arc::EntryKind;
            if (entry->kind == EntryKind::information || entry->kind == EntryKind::directory) continue;
            const auto& header = entry->header;
            char crc[8];
            std::snprintf(crc, sizeof crc, "%04x", header.crc);
            out << line(shownMemberName(*entry), header.originalSize, archive::arc::methodName(header.method),
                        savings(header.originalSize, header.compressedSize), header.compressedSize, dateAndTime(header.stamp) + "  " + crc)
                << '\n';
            totalOriginal += header.originalSize;
            totalCompressed += header.compressedSize;
            ++count;
        }
    } catch (const archive::arc::ArchiveError& error) {
        if (error.reason() == archive::arc::ArchiveError::Reason::notArc) throw ToolError::archiveMissing(archiveName + ": " + error.what());
        heading();
        out << archiveName << ": " << error.what() << '\n';
        status.add(failureOf(error.reason()));
    }
    // Prints nothing if an entry or an error already brought the heading. For an archive without
    // entries it comes here, above a total of 0, where savings() must not divide by the original
    // size.
    heading();
    out << "============  ==========            ====  ========\n"
        << line("Total " + std::to_string(count), totalOriginal, "", savings(totalOriginal, totalCompressed), totalCompressed, "") << '\n';
    for (const std::string& note : reader.notes()) out << "Warning: " << archiveName << ": " << note << '\n';
    return status.value();
}

}  // namespace tools::pkunpak
