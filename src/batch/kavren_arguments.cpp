#include "batch/kavren_arguments.h"

#include <charconv>

namespace batch {

namespace {

// Reads the words one by one; the first error found is the one reported.
class Parser {
public:
    explicit Parser(const std::vector<std::string>& arguments) : words_(arguments) {}

    KavrenArguments parse() {
        bool optionsEnded = false;
        for (index_ = 0; index_ < words_.size() && result_.action == KavrenArguments::Action::run; ++index_) {
            const std::string& word = words_[index_];
            if (optionsEnded || word == "-" || !word.starts_with('-')) {
                result_.batch.directories.push_back(word);
            } else if (word == "--") {
                optionsEnded = true;
            } else if (word.starts_with("--")) {
                longOption(word);
            } else {
                shortOptions(word);
            }
        }
        if (result_.action == KavrenArguments::Action::run) checkBatchOptions();
        return result_;
    }

private:
    void fail(std::string error) {
        if (result_.action == KavrenArguments::Action::run) {
            result_.action = KavrenArguments::Action::usageError;
            result_.error = std::move(error);
        }
    }

    // The value of an option: after '=' in the same word, or the next word.
    std::optional<std::string> value(std::string_view option, std::optional<std::string> attached) {
        if (attached) return attached;
        if (index_ + 1 < words_.size()) return words_[++index_];
        fail("option '" + std::string(option) + "' needs a value");
        return std::nullopt;
    }

    void longOption(const std::string& word) {
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        std::optional<std::string> attached;
        if (equals != std::string::npos) attached = word.substr(equals + 1);
        const auto flag = [&](bool& target) {
            if (attached) return fail("option '" + name + "' takes no value");
            target = true;
        };
        if (name == "--help") {
            if (!attached) result_.action = KavrenArguments::Action::help;
            else fail("option '--help' takes no value");
        } else if (name == "--version") {
            if (!attached) result_.action = KavrenArguments::Action::version;
            else fail("option '--version' takes no value");
        } else if (name == "--recursive") {
            flag(result_.batch.recursive);
        } else if (name == "--dry-run") {
            flag(result_.batch.dryRun);
        } else if (name == "--skip-existing") {
            flag(result_.batch.skipExisting);
        } else if (name == "--quiet") {
            flag(result_.batch.quiet);
        } else if (name == "--batch-job") {
            flag(result_.batchJob);
        } else if (name == "--jobs") {
            if (auto text = value(name, attached)) jobs(*text);
        } else if (name == "--log") {
            if (auto text = value(name, attached)) log(*text);
        } else if (name == "--drive") {
            if (auto text = value(name, attached)) drive(*text);
        } else {
            fail("unrecognized option '" + word + "'");
        }
    }

    // "-rnq", "-j4", "-j 4", "-h".
    void shortOptions(const std::string& word) {
        for (std::size_t i = 1; i < word.size(); ++i) {
            switch (word[i]) {
                case 'h': result_.action = KavrenArguments::Action::help; return;
                case 'r': result_.batch.recursive = true; break;
                case 'n': result_.batch.dryRun = true; break;
                case 'q': result_.batch.quiet = true; break;
                case 'j': {
                    std::optional<std::string> attached;
                    if (i + 1 < word.size()) attached = word.substr(i + 1);
                    if (auto text = value("-j", attached)) jobs(*text);
                    return;
                }
                default: return fail("invalid option -- '" + std::string(1, word[i]) + "'");
            }
        }
    }

    void jobs(const std::string& text) {
        unsigned count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error != std::errc() || end != text.data() + text.size() || count < 1 || count > kMostJobs)
            return fail("invalid number of jobs '" + text + "' (1 to " + std::to_string(kMostJobs) + ")");
        result_.batch.jobs = count;
    }

    void log(const std::string& text) {
        if (text.empty()) return fail("option '--log' needs a file name");
        result_.batch.logFile = text;
    }

    // "A:=/home/ann/disk"
    void drive(const std::string& text) {
        char letter = text.empty() ? '\0' : text[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (text.size() < 4 || letter < 'A' || letter > 'Z' || text[1] != ':' || text[2] != '=')
            return fail("invalid drive '" + text + "' (give X:=DIR)");
        result_.drives.push_back({letter, text.substr(3)});
    }

    // The batch options mean nothing without a directory to convert.
    void checkBatchOptions() {
        const BatchOptions& batch = result_.batch;
        if (!batch.directories.empty()) {
            if (result_.batchJob && (batch.directories.size() != 1 || batch.recursive || batch.dryRun || batch.jobs != 1))
                fail("option '--batch-job' takes one DIR and no other batch option but --skip-existing");
            return;
        }
        const bool anyBatchOption = batch.recursive || batch.dryRun || batch.skipExisting || batch.quiet ||
                                    batch.jobs != 1 || batch.logFile || result_.batchJob;
        if (anyBatchOption) fail("the batch options need at least one DIR");
    }

    const std::vector<std::string>& words_;
    std::size_t index_ = 0;
    KavrenArguments result_;
};

}  // namespace

KavrenArguments parseArguments(const std::vector<std::string>& arguments) { return Parser(arguments).parse(); }

}  // namespace batch
