// kavren-pkunpak: the ARC unpacker, PKUNPAK.EXE on the DOS PATH.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "archive/io/file_stream.h"
#include "dos/session.h"
#include "dos/staged_file.h"
#include "tools/common/archive_path.h"
#include "tools/pkunpak/command_line.h"
#include "tools/pkunpak/listing.h"
#include "tools/pkunpak/unpacker.h"

namespace {

constexpr int kCannotRead = pkunpak::kNotAnArchive;
constexpr std::size_t kReadBuffer = 1 << 18;

int runCommand(const pkunpak::CommandLine& line) {
    dos::Session session;
    // From a host shell, "pkunpak ../backup" may name an archive without extension.
    const tools::ArchivePath archive = tools::locateArchive(session, line.archive, {.defaultExtension = ".ARC", .hostFileAsGiven = true});
    const std::string& shownName = archive.canonicalName();
    const tools::UniqueFd fd = tools::openArchive(archive, shownName);
    archive::FileSource source(fd.get(), kReadBuffer);
    int status = 0;
    if (line.action == pkunpak::Action::list) {
        status = pkunpak::listArchive(source, shownName, std::cout);
    } else {
        pkunpak::UnpackOptions options;
        options.testOnly = line.action == pkunpak::Action::test;
        options.overwrite = line.overwrite;
        options.patterns = line.patterns;
        options.archiveFd = fd.get();
        pkunpak::Unpacker unpacker(session, std::cout, options);
        status = unpacker.run(source, shownName);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    pkunpak::CommandLine line;
    try {
        line = pkunpak::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const pkunpak::UsageError& error) {
        std::cerr << "PKUNPAK: " << error.what() << "\n" << pkunpak::usageText();
        return kCannotRead;
    }
    if (line.action == pkunpak::Action::help) {
        std::cout << pkunpak::usageText();
        return 0;
    }
    if (line.action == pkunpak::Action::version) {
        std::cout << "kavren-pkunpak (PKUNPAK) " << KAVREN_VERSION << '\n';
        return 0;
    }
    dos::StagedFile::removeOnTerminatingSignals();
    // A file-size limit (ulimit -f) makes a write fail, which leaves no file
    // behind, instead of killing the unpacker with its staged file in place.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        int status = runCommand(line);
        std::cout.flush();
        return status;
    } catch (const tools::ArchiveNotFound& error) {
        std::cout.flush();
        std::cerr << "PKUNPAK: " << error.what() << '\n';
        return kCannotRead;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "PKUNPAK: " << error.what() << '\n';
        return 1;
    }
}
