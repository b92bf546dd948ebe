#include "options/option_parser.h"

#include <getopt.h>

#include <algorithm>

namespace options {

namespace {

// getopt_long's value for an option: its short letter, else one past every byte.
constexpr int kFirstLongOnlyValue = 256;

int valueOf(const OptionSpec& row, std::size_t index) {
    return row.shortName != 0 ? static_cast<unsigned char>(row.shortName) : kFirstLongOnlyValue + static_cast<int>(index);
}

std::optional<std::size_t> rowOfValue(std::span<const OptionSpec> table, int value) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (valueOf(table[i], i) == value) return i;
    return std::nullopt;
}

int hasArgument(Argument argument) {
    switch (argument) {
        case Argument::none: return no_argument;
        case Argument::required: return required_argument;
        case Argument::optional: return optional_argument;
    }
    return no_argument;
}

// ":" first: a missing value is told apart from an unknown option.
std::string shortOptionsOf(std::span<const OptionSpec> table, OptionPlace place) {
    std::string text = place == OptionPlace::beforeOperands ? "+:" : ":";
    for (const OptionSpec& row : table) {
        if (row.shortName == 0) continue;
        text += row.shortName;
        if (row.argument == Argument::required) text += ":";
        if (row.argument == Argument::optional) text += "::";
    }
    return text;
}

std::string longName(const OptionSpec& row) { return std::string("--") + row.longName; }

// An unknown "--word" or "--word=value": the options it abbreviates, when more than one.
UsageError unknownLongOption(std::span<const OptionSpec> table, const std::string& word) {
    const std::string typed = word.substr(2, word.find('=') - 2);
    std::string possibilities;
    for (const OptionSpec& row : table)
        if (row.longName != nullptr && std::string_view(row.longName).starts_with(typed))
            possibilities += " '" + longName(row) + "'";
    if (possibilities.find(" '", 1) != std::string::npos)
        return UsageError("option '" + word + "' is ambiguous; possibilities:" + possibilities);
    return UsageError("unrecognized option '" + word + "'");
}

// Turns getopt_long's '?' or ':' into the message GNU programs print. A long
// option's error has consumed its word, so the word is the one before optind.
UsageError errorOf(std::span<const OptionSpec> table, int result, int problem, const char* word) {
    const bool longWord = word != nullptr && std::string_view(word).starts_with("--");
    const std::optional<std::size_t> row = rowOfValue(table, problem);
    if (result == ':') {
        if (longWord && row) return UsageError("option '" + longName(table[*row]) + "' requires an argument");
        return UsageError(std::string("option requires an argument -- '") + static_cast<char>(problem) + "'");
    }
    if (problem == 0) return unknownLongOption(table, word == nullptr ? std::string("--") : std::string(word));
    // A known option can only fail here by a value it does not take.
    if (row) return UsageError("option '" + longName(table[*row]) + "' doesn't allow an argument");
    return UsageError(std::string("invalid option -- '") + static_cast<char>(problem) + "'");
}

}  // namespace

bool ParsedArguments::has(std::size_t row) const {
    return std::any_of(options.begin(), options.end(), [&](const FoundOption& found) { return found.row == row; });
}

ParsedArguments parse(std::span<const OptionSpec> table, const std::vector<std::string>& arguments, OptionPlace place) {
    std::vector<option> longOptions;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].longName != nullptr)
            longOptions.push_back({table[i].longName, hasArgument(table[i].argument), nullptr, valueOf(table[i], i)});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
    const std::string shortOptions = shortOptionsOf(table, place);

    // getopt_long reorders the pointers, never the texts.
    std::vector<std::string> words{"program"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    ParsedArguments parsed;
    optind = 0;  // 0, not 1: getopt starts afresh, as for a new program
    opterr = 0;  // the messages are made here, for the program to print as its own
    for (;;) {
        optopt = 0;
        const int result = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (result == -1) break;
        if (result == '?' || result == ':') throw errorOf(table, result, optopt, optind > 0 ? argv[optind - 1] : nullptr);
        const std::optional<std::size_t> row = rowOfValue(table, result);
        if (!row) throw UsageError("invalid option");  // getopt_long returns only the values it was given
        parsed.options.push_back({*row, optarg != nullptr ? std::optional<std::string>(optarg) : std::nullopt});
    }
    for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
    return parsed;
}

std::string versionLine(std::string_view program) {
    std::string line(program);
    if (program != "kavren") line += " (kavren)";
    return line + " " KAVREN_VERSION "\n";
}

std::string usageErrorLines(std::string_view name, std::string_view message) {
    const std::string program(name);
    return program + ": " + std::string(message) + "\nTry '" + program + " --help'\n";
}

}  // namespace options
