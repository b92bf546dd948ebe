/*
 * Turns the command's words into a KavrenArguments and hands back a malformed line as data, not as
 * an exception. read walks the parsed options in order and converts their values through jobCount
 * and driveOf; the rules that span several options are checked once the walk is done. A UsageError
 * thrown on the way unwinds to parseArguments, which makes it the usageError action.
 */
#include "batch/kavren_arguments.h"

#include <charconv>

#include "options/option_parser.h"

namespace batch {

namespace {

// These values are row numbers of kOptions: read compares option.row with them, so both lists must
// keep the same order.
enum Option : std::size_t { help = options::kHelp, version = options::kVersion, drive, recursive, dryRun, skipExisting, jobs, log, quiet, verbose, output, json };

constexpr options::OptionSpec kOptions[] = {
    options::kHelpOption,
    options::kVersionOption,
    {"drive", 0, options::Argument::required},
    {"recursive", 'r'},
    {"dry-run", 'n'},
    {"skip-existing", 0},
    {"jobs", 'j', options::Argument::required},
    {"log", 0, options::Argument::required},
    {"quiet", 'q'},
    {"verbose", 'v'},
    {"output", 'o', options::Argument::required},
    {"json", 0},
};

unsigned jobCount(const std::string& text) {
    unsigned count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // from_chars stops at the first character that is no digit, so "8x" parses as 8 and only the
    // end test refuses it; "65" parses whole and fails the range.
    if (error != std::errc() || end != text.data() + text.size() || count < 1 || count > kMostJobs)
        throw options::UsageError("invalid number of jobs '" + text + "' (1 to " + std::to_string(kMostJobs) + ")");
    return count;
}

// "A:=/home/ann/disk"
DriveArgument driveOf(const std::string& text) {
    char letter = text.empty() ? '\0' : text[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // The length test comes first and guards the indexing after it. Four characters leave at least
    // one for the directory: "a:=/" gives 'A' and "/", "a:=" is refused.
    if (text.size() < 4 || letter < 'A' || letter > 'Z' || text[1] != ':' || text[2] != '=')
        throw options::UsageError("invalid drive '" + text + "' (give X:=DIR)");
    return {letter, text.substr(3)};
}

KavrenArguments read(const std::vector<std::string>& words) {
    const options::ParsedArguments parsed = options::parse(kOptions, words);
    KavrenArguments result;
    if (parsed.has(help)) result.action = KavrenArguments::Action::help;
    else if (parsed.has(version)) result.action = KavrenArguments::Action::version;
    // Help and version return before any value is converted, so a bad job count beside --help goes
    // unreported.
    if (result.action != KavrenArguments::Action::run) return result;
    BatchOptions& batch = result.batch;
    // A repeated --jobs, --log or --output overwrites the earlier value, while each --drive adds
    // an entry.
    for (const options::FoundOption& option : parsed.options) {
        switch (option.row) {
            case drive: result.drives.push_back(driveOf(*option.value)); break;
            case recursive: batch.recursive = true; break;
            case dryRun: batch.dryRun = true; break;
            case skipExisting: batch.skipExisting = true; break;
            case jobs: batch.jobs = jobCount(*option.value); break;
            case log:
                if (option.value->empty()) throw options::UsageError("option '--log' needs a file name");
                batch.logFile = *option.value;
                break;
            case quiet: batch.quiet = true; break;
            case verbose: batch.verbose = true; break;
            case output:
                if (option.value->empty()) throw options::UsageError("option '--output' needs a directory");
                batch.output = *option.value;
                break;
            case json: batch.json = true; break;
            default: break;
        }
    }
    if (batch.quiet && batch.verbose) throw options::UsageError("options '--quiet' and '--verbose' exclude each other");
    batch.directories = parsed.operands;
    // The batch options mean nothing without a directory to convert.
    const bool anyBatchOption = batch.recursive || batch.dryRun || batch.skipExisting || batch.quiet || batch.verbose ||
                                batch.jobs != 1 || batch.logFile || batch.output || batch.json;
    // Values are compared, not presence: "-j 1" alone equals the default and passes. Drives don't
    // count, as the interactive run takes them too.
    if (batch.directories.empty() && anyBatchOption) throw options::UsageError("the batch options need at least one DIR");
    return result;
}

}  // namespace

KavrenArguments parseArguments(const std::vector<std::string>& arguments) {
    try {
        return read(arguments);
    } catch (const options::UsageError& error) {
        // A fresh result, so nothing read before the error gets out.
        KavrenArguments result;
        result.action = KavrenArguments::Action::usageError;
        result.error = error.what();
        return result;
    }
}

}  // namespace batch
