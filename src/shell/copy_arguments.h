#pragma once
// COPY's command tail taken apart: the sources joined by '+' ("A + B",
// "A+ B") and the destination after them.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct CopyArguments {
    std::vector<std::string> sources;  // as parsed: upper case, "\\X" given the current drive
    std::string destination;           // empty when none was given
    bool valid = false;                // at least one source, at most one destination
};

CopyArguments parseCopyArguments(std::string_view tail, char currentDrive);

}  // namespace shell
