#pragma once
// Batch file lines: the replaceable parameters %0-%9, %% and %NAME% of the
// environment, expanded before the line is run.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct BatchInvocation {
    std::string dosPath;                  // the batch file, "C:\BIN\BUILD.BAT"
    std::vector<std::string> parameters;  // %0 (the name as typed) and the arguments
};

// %0-%9 become the parameters (missing ones nothing), %% one %, %NAME% the
// variable's value (nothing when unset); a % that starts none of these stays.
std::string expandBatchLine(std::string_view line, const std::vector<std::string>& parameters);

}  // namespace shell
