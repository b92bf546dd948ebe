#pragma once
// The conversion run: one pass through a fixed sequence of stages, with all
// of its state in one record.

#include <string>
#include <vector>

namespace conversion {

// The lines of one captured listing, numbered from 1.
class ListingTable {
public:
    void resize(std::size_t count) { lines_.assign(count, {}); }
    std::size_t size() const { return lines_.size(); }
    std::string& line(std::size_t number) { return lines_.at(number - 1); }
    const std::string& line(std::size_t number) const { return lines_.at(number - 1); }

private:
    std::vector<std::string> lines_;
};

struct ConversionState {
    std::string startLocation;   // drive and directory current at start, as CD prints it
    std::string target;          // the directory or drive as typed
    std::size_t lineCount = 0;   // lines of the captured listing
    ListingTable listing;
    std::string nameField;       // the name columns of the listing line being converted
    std::string baseName;        // nameField cut at its first blank
    std::string startDrive;      // the first two characters of startLocation
    bool listed = false;         // the listing command succeeded, so the listing is whole
    std::vector<std::string> notConverted;  // base names of the archives that failed
};

// Runs the whole conversion once and returns the exit status: 0 when every
// archive was converted, 1 when some were not or the target could not be
// listed, 2 when the run refused to start (another run holds the DOS home,
// the start directory holds a TEMP.$$$ of the user's, the work directory
// holds files of an earlier run). A RunError passes through to the caller.
int runConversion();

}  // namespace conversion
