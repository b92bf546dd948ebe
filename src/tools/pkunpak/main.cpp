// kavren-pkunpak: the ARC unpacker, PKUNPAK.EXE on the DOS PATH.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "dos/session.h"
#include "tools/common/file_stream.h"
#include "tools/common/staged_file.h"
#include "tools/pkunpak/archive_location.h"
#include "tools/pkunpak/command_line.h"
#include "tools/pkunpak/listing.h"
#include "tools/pkunpak/unpacker.h"

namespace {

constexpr int kCannotRead = pkunpak::kNotAnArchive;
constexpr std::size_t kReadBuffer = 1 << 18;

int runCommand(const pkunpak::CommandLine& line) {
    dos::Session session;
    pkunpak::OpenArchive archive = pkunpak::openArchive(session, line.archive);
    tools::FileSource source(archive.fd, kReadBuffer);
    int status = 0;
    if (line.action == pkunpak::Action::list) {
        status = pkunpak::listArchive(source, archive.shownName, std::cout);
    } else {
        pkunpak::UnpackOptions options;
        options.testOnly = line.action == pkunpak::Action::test;
        options.overwrite = line.overwrite;
        options.patterns = line.patterns;
        options.archiveFd = archive.fd;
        pkunpak::Unpacker unpacker(session, std::cout, options);
        status = unpacker.run(source, archive.shownName);
    }
    close(archive.fd);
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
    tools::StagedFile::removeOnTerminatingSignals();
    try {
        int status = runCommand(line);
        std::cout.flush();
        return status;
    } catch (const pkunpak::ArchiveNotFound& error) {
        std::cout.flush();
        std::cerr << "PKUNPAK: " << error.what() << '\n';
        return kCannotRead;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "PKUNPAK: " << error.what() << '\n';
        return 1;
    }
}
