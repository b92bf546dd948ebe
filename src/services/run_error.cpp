/*
 * Looks up the message for an error number in a small fixed table, which RunError uses for its
 * what() text and the failure report for its line.
 */
#include "services/run_error.h"

#include <array>
#include <utility>

namespace services {

namespace {

// The size must match the number of rows. A larger one would add rows of number 0 with empty text,
// and errorText(0) would then return nothing readable.
constexpr std::array<std::pair<int, std::string_view>, 14> kErrorTexts{{
    {illegalFunctionCall, "Illegal function call"},
    {outOfMemory, "Out of memory"},
    {outOfStringSpace, "Out of string space"},
    {deviceFault, "Device fault"},
    {fileNotFound, "File not found"},
    {deviceIoError, "Device I/O error"},
    {inputPastEndOfFile, "Input past end of file"},
    {badFileName, "Bad file name"},
    {deviceUnavailable, "Device unavailable"},
    {permissionDenied, "Permission denied"},
    {diskNotReady, "Disk not ready"},
    {diskMediaError, "Disk-media error"},
    {pathFileAccessError, "Path/File access error"},
    {pathNotFound, "Path not found"},
}};

}  // namespace

std::string_view errorText(int number) {
    for (const auto& [known, text] : kErrorTexts)
        if (known == number) return text;
    return "Unprintable error";
}

}  // namespace services
