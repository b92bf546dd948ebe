/*
 * Builds the text of a DIR listing as strings and does no output itself. The full header extends
 * the volume lines, and an entry line begins with the wide name, so both forms of the listing
 * share the same name columns. Nothing is kept between calls.
 */
#include "shell/dir_format.h"

#include <algorithm>
#include <cstdio>

#include "dos/dos_name.h"
#include "dos_time/dos_time.h"

namespace shell {

namespace {

// The largest number that fits the nine columns of the trailer's free space field.
constexpr std::uint64_t maxFreeBytes = 999'999'999;

// Only short text of bounded width goes through this buffer; the label and the directory are
// appended as strings.
std::string format(const char* pattern, auto... values) {
    char buffer[96];
    int length = std::snprintf(buffer, sizeof buffer, pattern, values...);
    return std::string(buffer, static_cast<std::size_t>(std::max(length, 0)));
}

}  // namespace

std::vector<std::string> dirVolumeLines(char drive, const std::optional<std::string>& label) {
    if (!label) return {"", format(" Volume in drive %c has no label", drive)};
    return {"", format(" Volume in drive %c is ", drive) + *label};
}

std::vector<std::string> dirHeader(char drive, const std::string& directory, const std::optional<std::string>& label) {
    std::vector<std::string> lines = dirVolumeLines(drive, label);
    lines.push_back(" Directory of  " + directory);
    lines.emplace_back();
    return lines;
}

std::string dirEntryLine(const dos::DirectoryEntry& entry) {
    std::string line = dirWideName(entry.dosName);
    // Both forms fill nine columns, so the date starts at the same place.
    line += entry.isDirectory ? std::string(" <DIR>   ") : format("%9llu", static_cast<unsigned long long>(entry.size));
    // The local time as a DOS directory entry would hold it (1980-2107).
    const dos_time::DosDateTime local = dos_time::toDosDateTime(static_cast<std::time_t>(entry.modified));
    // Hours 0 and 12 both show as 12 and the letter tells them apart: 0:05 gives 12:05a, 13:05
    // gives 1:05p.
    int hour = local.hour() % 12 == 0 ? 12 : local.hour() % 12;
    line += format("  %2d-%02d-%02d  %2d:%02d%c", local.month(), local.day(), local.year() % 100, hour, local.minute(),
                   local.hour() < 12 ? 'a' : 'p');
    return line;
}

std::string dirWideName(const std::string& dosName) { return dos::nameColumns(dosName); }

std::string dirTrailer(std::size_t count, std::uint64_t freeBytes) {
    return format("%9zu File(s) %9llu bytes free", count, static_cast<unsigned long long>(clampFreeBytes(freeBytes)));
}

std::uint64_t clampFreeBytes(std::uint64_t freeBytes) { return std::min(freeBytes, maxFreeBytes); }

}  // namespace shell
