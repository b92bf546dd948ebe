// kavren-pkunpak: the ARC unpacker, PKUNPAK.EXE on the DOS PATH.

#include <csignal>
#include <cstdio>
#include <ostream>
#include <streambuf>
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

// The unpacker's std::ostream, over stdio's stdout. <iostream> is not used:
// its standard streams and their locale would be set up at every start, also
// for --version.
class StdoutBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(c, stdout) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<std::size_t>(count), stdout));
    }
};

int runCommand(const pkunpak::CommandLine& line) {
    StdoutBuffer buffer;
    std::ostream out(&buffer);
    dos::Session session;
    // From a host shell, "pkunpak ../backup" may name an archive without extension.
    const tools::ArchivePath archive = tools::locateArchive(session, line.archive, {.defaultExtension = ".ARC", .hostFileAsGiven = true});
    const std::string& shownName = archive.canonicalName();
    const tools::UniqueFd fd = tools::openArchive(archive, shownName);
    archive::FileSource source(fd.get(), kReadBuffer);
    int status = 0;
    if (line.action == pkunpak::Action::list) {
        status = pkunpak::listArchive(source, shownName, out);
    } else {
        pkunpak::UnpackOptions options;
        options.testOnly = line.action == pkunpak::Action::test;
        options.overwrite = line.overwrite;
        options.patterns = line.patterns;
        options.archiveFd = fd.get();
        pkunpak::Unpacker unpacker(session, out, options);
        status = unpacker.run(source, shownName);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    pkunpak::CommandLine line;
    try {
        line = pkunpak::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const pkunpak::UsageError& error) {
        std::fprintf(stderr, "PKUNPAK: %s\n%s", error.what(), pkunpak::usageText().c_str());
        return kCannotRead;
    }
    if (line.action == pkunpak::Action::help) {
        std::fputs(pkunpak::usageText().c_str(), stdout);
        return 0;
    }
    if (line.action == pkunpak::Action::version) {
        std::printf("kavren-pkunpak (PKUNPAK) %s\n", KAVREN_VERSION);
        return 0;
    }
    dos::StagedFile::removeOnTerminatingSignals();
    // A file-size limit (ulimit -f) makes a write fail, which leaves no file
    // behind, instead of killing the unpacker with its staged file in place.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        int status = runCommand(line);
        if (std::fflush(stdout) != 0 && status == 0) status = 1;
        return status;
    } catch (const tools::ArchiveNotFound& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "PKUNPAK: %s\n", error.what());
        return kCannotRead;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "PKUNPAK: %s\n", error.what());
        return 1;
    }
}
