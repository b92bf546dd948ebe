#include "conversion/archive_selector.h"

#include "conversion/archive_converter.h"
#include "services/console.h"

namespace conversion {

namespace {

constexpr std::size_t kHeaderLines = 4;

}  // namespace

bool isArchiveEntry(std::string_view line) { return line.size() >= 12 && line.substr(9, 3) == "ARC"; }

std::string baseNameOf(std::string_view nameField) {
    std::size_t blank = nameField.find(' ', 1);
    return std::string(nameField.substr(0, blank));
}

void selectArchives(ConversionState& state) {
    // Position i examines line i + 4, so positions 1 to lineCount - 5 cover the
    // entry lines between the header and the trailer.
    for (std::size_t i = 1; i + kHeaderLines + 1 <= state.lineCount; ++i) {
        const std::string& line = state.listing.line(i + kHeaderLines);
        if (!line.empty() && line.front() == '.') {
            // "." and ".." lead a subdirectory's entries: both are passed over.
            // A dot line anywhere later is passed over alone.
            if (i <= 2) i = 2;
            continue;
        }
        if (!isArchiveEntry(line)) continue;
        state.nameField = line.substr(0, 8);
        state.baseName = baseNameOf(state.nameField);
        services::printLine(state.baseName);
        convertArchive(state);
    }
}

}  // namespace conversion
