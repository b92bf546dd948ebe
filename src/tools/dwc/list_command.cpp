// l and v: one line per member with its sizes, method, ratio, date and time.

#include <ctime>

#include "dos/member_name_rule.h"
#include "tools/dwc/archive_file.h"
#include "tools/dwc/commands.h"
#include "tools/dwc/locations.h"

namespace tools::dwc {

namespace {

// Local date and time, as DOS showed file times.
std::string localDateTime(std::int64_t unixTime) {
    auto moment = static_cast<std::time_t>(unixTime);
    std::tm parts{};
    // localtime_r() converts to the host's time zone and fills the caller's own tm instead of a
    // shared static one.
    localtime_r(&moment, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

}  // namespace

// Prints what the member headers say; the CRC shown is not compared with the data here. An
// exception from a header ends the listing, unlike in runExtract(), which goes on with the next
// member.
int runList(const CommandLine& line, Program& program) {
    Output& out = program.out();
    Locations locations(program.session());
    ArchiveFile archive(program.session(), locations.archive(line.archive));
    const archive::dwc::DwcReader& reader = archive.reader();
    out << "Archive " << archive.name() << "\n\n";
    out << "Name              Length  Method   SF    Size now  Date       Time   CRC\n";
    out << "============  ==========  ======  ====  ==========  ================  ====\n";
    // Members print as 32-bit sizes, but their sum may pass 4 GiB, so the totals are 64 bits wide.
    std::uint64_t totalOriginal = 0, totalCompressed = 0;
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        archive::dwc::MemberHeader member = reader.member(i);
        // The field width 12 pads but does not cut, so a longer name pushes its row to the right.
        std::string name = dos::printableName(reader.path(member) + member.name);
        out << format("%-12s  %10u  %-6s  %3d%%  %10u  %s  %04X\n", name.c_str(), member.originalSize, methodName(member).c_str(),
                      savedPercent(member.originalSize, member.compressedSize), member.compressedSize, localDateTime(member.modified).c_str(),
                      member.crc);
        totalOriginal += member.originalSize;
        totalCompressed += member.compressedSize;
    }
    out << "============  ==========          ====  ==========\n";
    // The ratio comes from the sums, not from averaging the rows: 1000 to 500 and 9000 to 900 give
    // 86%, not 70%.
    out << format("Total %6u  %10llu          %3d%%  %10llu\n", reader.memberCount(), static_cast<unsigned long long>(totalOriginal),
                  savedPercent(totalOriginal, totalCompressed), static_cast<unsigned long long>(totalCompressed));
    return dos::exitSuccess;
}

}  // namespace tools::dwc
