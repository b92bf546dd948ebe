#pragma once
// The command-line basics both archivers share: their exit statuses, the
// errors that end a command, how those are printed, and the name the
// messages carry.
//
// Exit status (dos/exit_status.h): 0 when everything asked was done, 1 when
// some member or file failed, 2 for a usage error and for an archive that is
// missing or cannot be read as an archive at all (PKUNPAK tells why a member
// failed with 3 to 5, tools/pkunpak/failure.h). A usage error prints one line
// and then "Try 'NAME --help'" (never the whole usage). NAME is the program as it was
// invoked (the last element of argv[0]) when started from a host shell, and
// its DOS name (PKUNPAK, DWC) inside a DOS run.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dos/exit_status.h"
#include "dos/session.h"
#include "options/option_parser.h"
#include "tools/common/output.h"

namespace tools {

// A command line the program cannot follow: the one error of every
// program's command line (options/option_parser.h).
using UsageError = options::UsageError;

// A failure that ends the command, reported in one line that names what
// failed and says why, and the status the program then ends with: 1
// (dos::exitNotAllDone), or 2 (dos::exitError) for an archive that is not
// there or cannot be read as an archive of its format (archiveMissing()).
class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message, int status = dos::exitNotAllDone)
        : std::runtime_error(message), status_(status) {}
    static ToolError archiveMissing(const std::string& message) { return ToolError(message, dos::exitError); }

    int status() const { return status_; }

private:
    int status_;
};

// One run of an archiver: where its messages go, the DOS session it works
// in (joined or begun on first use, or the one a test hands it), and the
// name its messages carry.
class Program {
public:
    struct Identity {
        std::string_view invokedAs;  // argv[0]
        std::string_view dosName;    // "PKUNPAK", "DWC"
        std::string_view hostName;   // "kavren-pkunpak": when argv[0] holds no name
    };
    Program(Identity identity, Output& out, Output& err, dos::Session* session = nullptr);

    Output& out() { return out_; }
    Output& err() { return err_; }
    dos::Session& session();
    const std::string& name();

    // "NAME: message" on the error output, after what was printed before.
    void error(std::string_view message);
    // Runs a command: the exceptions above (and any other std::exception,
    // as status 1) become their line and status; a failure to write the
    // normal output turns success into failure.
    template <class Command>
    int run(Command command);

private:
    int fail(const std::exception_ptr& failure);
    int finish(int status);

    std::string invokedAs_, dosName_, hostName_;  // copies of the identity's texts
    Output& out_;
    Output& err_;
    dos::Session* session_;
    std::unique_ptr<dos::Session> ownSession_;
    std::string name_;
};

template <class Command>
int Program::run(Command command) {
    try {
        return finish(command());
    } catch (...) {
        return finish(fail(std::current_exception()));
    }
}

// Turns argv into the arguments after the program's name.
std::vector<std::string> argumentsOf(int argc, char** argv);

// What main() of an archiver does around its command: messages to stdout
// and stderr, a staged file removed when a signal ends the program, and a
// file-size limit (ulimit -f) made a write error instead of a kill.
int runArchiver(int argc, char** argv, Program::Identity identity, int (*command)(Program&, const std::vector<std::string>&));

}  // namespace tools
