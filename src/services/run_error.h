#pragma once
// A numbered run-time error. Every failing service raises one; nothing in the
// conversion run handles it, so it ends the run through the failure report.
// It remembers the place in the program that called the failing service.

#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace services {

// Error numbers the services raise.
enum RunErrorNumber : int {
    illegalFunctionCall = 5,
    outOfMemory = 7,
    outOfStringSpace = 14,
    deviceFault = 25,
    fileNotFound = 53,
    deviceIoError = 57,
    inputPastEndOfFile = 62,
    badFileName = 64,
    deviceUnavailable = 68,
    permissionDenied = 70,
    diskNotReady = 71,
    diskMediaError = 72,
    pathFileAccessError = 75,
    pathNotFound = 76,
};

// The text for an error number; "Unprintable error" for a number without one.
std::string_view errorText(int number);

class RunError : public std::runtime_error {
public:
    RunError(int number, std::source_location where)
        : std::runtime_error(std::string(errorText(number))), number_(number), where_(where) {}

    int number() const { return number_; }
    // The call site in the program that called the failing service.
    const std::source_location& where() const { return where_; }

private:
    int number_;
    std::source_location where_;
};

// Ctrl-C typed while the target prompt waited for its line.
class BreakAtPrompt : public std::exception {
public:
    const char* what() const noexcept override { return "*Break*"; }
};

}  // namespace services
