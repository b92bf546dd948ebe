#pragma once
// The host-side command line of every kavren program, read by glibc's
// getopt_long as GNU programs read theirs: long options by any unambiguous
// prefix (--recur), --opt=value and --opt value, grouped short options
// (-rnq), -jN, and "--" ending the options. What is wrong comes back as a
// UsageError in GNU's wording ("unrecognized option '--bogus'"), which each
// program prints as one line followed by "Try 'NAME --help'", with status 2.
//
// Every program takes -h and --help, and --version, and answers them alike
// (helpRequested, versionLine).

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace options {

// A command line the program cannot follow; what() is the one line that says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Argument { none, required, optional };  // optional: only as --opt=value or -oVALUE

struct OptionSpec {
    const char* longName = nullptr;  // "recursive"; nullptr: a short option only
    char shortName = 0;              // 'r'; 0: a long option only
    Argument argument = Argument::none;
};

struct FoundOption {
    std::size_t row = 0;               // index of the option in the table
    std::optional<std::string> value;  // for an option that takes one
};

struct ParsedArguments {
    std::vector<FoundOption> options;   // in the order given
    std::vector<std::string> operands;  // the other words, in the order given

    bool has(std::size_t row) const;
};

// Where options may stand: anywhere among the operands (GNU's way), or only
// before the first operand, after which every word is an operand (a command
// tail such as the interpreter's "/C DIR -x").
enum class OptionPlace { anywhere, beforeOperands };

// Reads `arguments` (argv[1] on) against the table. Throws UsageError.
ParsedArguments parse(std::span<const OptionSpec> table, const std::vector<std::string>& arguments,
                      OptionPlace place = OptionPlace::anywhere);

// The options every program has, first in its table: -h/--help and --version.
inline constexpr OptionSpec kHelpOption{"help", 'h'};
inline constexpr OptionSpec kVersionOption{"version", 0};
inline constexpr std::size_t kHelp = 0;
inline constexpr std::size_t kVersion = 1;

// "kavren 0.1.0" for kavren itself, "kavren-dwc (kavren) 0.1.0" for the
// others, with its line end: the first line of --version, as GNU programs
// write it (help2man reads it).
std::string versionLine(std::string_view program);

// What a usage error prints: "NAME: message" and "Try 'NAME --help'".
std::string usageErrorLines(std::string_view name, std::string_view message);

}  // namespace options
