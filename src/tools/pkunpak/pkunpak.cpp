/*
 * Turns one command line into a call of the listing or the unpacker and passes their exit status
 * back. Help and version are answered before an archive is looked for, so they work without one.
 * For the other actions runCommand() locates and opens the archive, then wraps it in a buffered
 * source that the listing and the unpacker both read from.
 */
#include "tools/pkunpak/pkunpak.h"

#include "archive/io/dos_file_stream.h"
#include "options/option_parser.h"
#include "tools/common/archive_path.h"
#include "tools/pkunpak/command_line.h"
#include "tools/pkunpak/listing.h"
#include "tools/pkunpak/unpacker.h"

namespace tools::pkunpak {

namespace {

constexpr std::size_t kReadBuffer = 1 << 18;

int runCommand(Program& program, const CommandLine& line) {
    dos::Session& session = program.session();
    // From a host shell, "pkunpak ../backup" may name an archive without extension.
    const ArchivePath archive = locateArchive(session, line.archive, {.defaultExtension = ".ARC", .hostFileAsGiven = true});
    const std::string& shownName = archive.canonicalName();
    dos::File file = openArchive(session, archive, shownName);
    // Declared after `file`, so it is destroyed before the file it reads from.
    archive::DosFileSource source(file, kReadBuffer, shownName);
    // Listing returns here; the options below serve only extracting and testing.
    if (line.action == Action::list) return listArchive(source, shownName, program.out());
    UnpackOptions options;
    options.testOnly = line.action == Action::test;
    options.overwrite = line.overwrite;
    options.patterns = line.patterns;
    options.archive = file.identity();
    Unpacker unpacker(session, program.out(), options);
    return unpacker.run(source, shownName);
}

}  // namespace

int run(Program& program, const std::vector<std::string>& arguments) {
    const CommandLine line = parseCommandLine(arguments);
    if (line.action == Action::help) {
        program.out() << usageText(program.name());
        return dos::exitSuccess;
    }
    if (line.action == Action::version) {
        program.out() << options::versionLine("kavren-pkunpak");
        return dos::exitSuccess;
    }
    return runCommand(program, line);
}

int programMain(int argc, char** argv) { return runArchiver(argc, argv, kIdentity, run); }

}  // namespace tools::pkunpak
