#include "tools/common/program.h"

#include <csignal>

#include "dos/program_name.h"
#include "dos/staged_file.h"

namespace tools {

Program::Program(Identity identity, Output& out, Output& err, dos::Session* session)
    : invokedAs_(identity.invokedAs), dosName_(identity.dosName), hostName_(identity.hostName), out_(out), err_(err), session_(session) {}

dos::Session& Program::session() {
    if (session_ == nullptr) {
        ownSession_ = std::make_unique<dos::Session>(std::vector<dos::DriveMapping>{}, dos::ImageChanges::inPlace,
                                                     dos::StateRecord::whenShared);
        session_ = ownSession_.get();
    }
    return *session_;
}

const std::string& Program::name() {
    if (name_.empty()) {
        // From a host shell no DOS home is made only to learn the name (--help).
        bool insideRun = false;
        try {
            insideRun = dos::Session::runNamedInEnvironment() && !session().beganRun();
        } catch (const std::exception&) {
            // No DOS to be had: then there is no run either.
        }
        name_ = insideRun ? dosName_ : dos::programName(invokedAs_, hostName_);
    }
    return name_;
}

void Program::error(std::string_view message) {
    (void)out_.flush();  // a failure here shows in finish()
    err_ << name() << ": " << message << '\n';
    (void)err_.flush();
}

int Program::fail(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const UsageError& usage) {
        (void)out_.flush();
        err_ << options::usageErrorLines(name(), usage.what());
        (void)err_.flush();
        return dos::exitError;
    } catch (const ToolError& failed) {
        error(failed.what());
        return failed.status();
    } catch (const std::exception& other) {
        error(other.what());
        return dos::exitNotAllDone;
    }
}

int Program::finish(int status) {
    const bool written = out_.flush();
    (void)err_.flush();
    return !written && status == dos::exitSuccess ? dos::exitNotAllDone : status;
}

std::vector<std::string> argumentsOf(int argc, char** argv) { return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{}; }

int runArchiver(int argc, char** argv, Program::Identity identity, int (*command)(Program&, const std::vector<std::string>&)) {
    // An interrupted extraction or pack leaves no hidden temporary file
    // behind (one left in kavren's work directory would keep it from being
    // removed).
    dos::StagedFile::removeOnTerminatingSignals();
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc > 0) identity.invokedAs = argv[0];
    StdioOutput out(stdout);
    StdioOutput err(stderr);
    Program program(identity, out, err);
    return program.run([&] { return command(program, argumentsOf(argc, argv)); });
}

}  // namespace tools
