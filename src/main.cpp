// kavren: converts every ARC archive of one directory into a DWC archive;
// given directories, converts each of them in turn (the batch form).

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/batch_job.h"
#include "conversion/batch_run.h"
#include "conversion/conversion.h"
#include "conversion/kavren_arguments.h"
#include "dos/dos_home.h"
#include "dos/program_name.h"
#include "dos/session.h"
#include "dos/staged_file.h"
#include "services/command_runner.h"
#include "services/console.h"
#include "services/dos_run_services.h"
#include "services/failure_report.h"

namespace {

// Laid out for help2man too: the line after the usage names the program's job
// (the man page's NAME), and "Options:", "Environment:", "Files:" and
// "Examples:" start man page sections.
constexpr std::string_view kUsage =
    "Usage: kavren [--drive X:=DIR]...\n"
    "  or:  kavren [options] DIR...\n"
    "Convert every ARC archive of one directory into a DWC archive.\n"
    "\n"
    "Without a DIR, kavren asks for the directory (a DOS path with its drive,\n"
    "such as Z:\\HOME\\ANN\\ARCS, or A: for a diskette). For each ARC archive\n"
    "there it unpacks the archive, packs its files into a DWC archive of the same\n"
    "base name, tests that and checks it against the ARC, and copies it beside\n"
    "the ARC. The ARC archives are left in place.\n"
    "\n"
    "Given DIRs (host paths, or DOS paths with their drive), kavren converts each\n"
    "of them in turn by the same run, without clearing the screen or asking, and\n"
    "ends with one summary line. A host folder whose name DOS cannot hold (such\n"
    "as My Old Archives) is reached under its DOS alias. A DIR that is a diskette\n"
    "image file (FAT12 or FAT16, such as disk1.img) is converted as drive A:.\n"
    "\n"
    "Exit status:\n"
    "  0    every archive was converted (or skipped)\n"
    "  1    the run completed, but some archives were not converted, or a\n"
    "       directory could not be listed\n"
    "  2    the run ended with a failure report or did not start (another run\n"
    "       was using the DOS home, a TEMP.$$$ or files of an earlier run were in\n"
    "       the way), or a usage error\n"
    "  130  the run was broken off with Ctrl-C\n"
    "  128+N  a signal N (SIGTERM, SIGHUP, SIGPIPE) stopped the run, which put\n"
    "       everything back first\n"
    "\n"
    "Options:\n"
    "  --drive X:=DIR   make host directory DIR drive X: for this run (repeatable);\n"
    "                   a FAT12 or FAT16 diskette image file as DIR makes an\n"
    "                   image drive, changed only when the run ends by itself\n"
    "  -r, --recursive  convert every directory at or below each DIR that holds\n"
    "                   ARC archives, in sorted order\n"
    "  -n, --dry-run    list what would be converted and what skipped; change\n"
    "                   nothing\n"
    "  --skip-existing  skip an ARC whose DWC beside it already holds exactly its\n"
    "                   members (so a broken-off batch resumes where it stopped)\n"
    "  -j, --jobs N     convert up to N directories at once (1 to 64; default 1);\n"
    "                   each directory's lines are printed together when it ends\n"
    "  --log FILE       append the whole transcript to FILE (LF line ends)\n"
    "  -q, --quiet      print only what was not done and the summary\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n"
    "\n"
    "Environment:\n"
    "  KAVREN_HOME     the DOS home, shared by kavren and its programs (by default\n"
    "                  $XDG_DATA_HOME/kavren, else ~/.local/share/kavren); it is\n"
    "                  made on first use\n"
    "\n"
    "Files:\n"
    "  $KAVREN_HOME/dosdevices/\n"
    "                    one symbolic link per drive, as in a Wine prefix: c: to\n"
    "                    ../drive_c (kavren's own drive C:, where its work\n"
    "                    directory C:\\ABCD1234 is made), z: to / (the whole host\n"
    "                    file system); add a drive for good with\n"
    "                    ln -s DIR $KAVREN_HOME/dosdevices/a:\n"
    "  $KAVREN_HOME/drive_c/\n"
    "                    drive C:; its COMMAND.COM, DOS\\PKUNPAK.EXE and\n"
    "                    DOS\\DWC.EXE are links to kavren-command, kavren-pkunpak\n"
    "                    and kavren-dwc beside kavren, renewed whenever they\n"
    "                    point elsewhere\n"
    "  $KAVREN_HOME/jobs/N/\n"
    "                    the DOS home of job N of a batch: the batch's drives,\n"
    "                    with a drive C: of its own\n"
    "\n"
    "Examples:\n"
    "  $ kavren --drive A:=/media/floppy\n"
    "  $ printf '%s\\n' 'Z:\\HOME\\ANN\\ARCS' | kavren\n"
    "  $ kavren ~/bbs 'My Old Archives'\n"
    "  $ kavren --drive A:=disk1.img\n"
    "  $ kavren -j 4 disks/*.img\n"
    "  $ kavren -r -j 4 --skip-existing --log convert.log ~/archives\n";

std::vector<dos::DriveMapping> driveMappings(const std::vector<conversion::DriveArgument>& drives) {
    std::vector<dos::DriveMapping> mappings;
    for (const conversion::DriveArgument& drive : drives)
        mappings.push_back(dos::driveMappingOf(drive.letter, drive.hostDirectory));
    return mappings;
}

// A run on diskette images works on private copies of them (dos::ImageChanges):
// they replace the images when the run ended by itself, converted or not,
// and never after a failure report or Ctrl-C, so those leave every image
// byte for byte as it was (as does a signal that ends kavren).
// An image that cannot be put in place stays as it was, and the run says so.
int keepingImageChanges(dos::Session& session, int status, const std::string& name) {
    if ((status != services::exitCompleted && status != services::exitSomeNotConverted) || services::breakPending() ||
        services::anyCommandEndedByBreak()) {
        return status;
    }
    try {
        const std::vector<std::string> keptBeside = session.keepImageChanges();
        for (const std::string& line : keptBeside) std::fprintf(stderr, "%s: %s\n", name.c_str(), line.c_str());
        if (!keptBeside.empty() && status == services::exitCompleted) return services::exitSomeNotConverted;
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
        return services::exitFailure;
    }
    return status;
}

int runInteractive(dos::Session& session) {
    services::DosRunServices services(session);
    conversion::ConversionState state;
    return services::runWithFailureReport(
        services, [&] { return conversion::runConversion(services, conversion::RunSettings{}, state); });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string name = dos::programName(argc > 0 ? argv[0] : "", "kavren");
    const conversion::KavrenArguments arguments = conversion::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (arguments.action) {
        case conversion::KavrenArguments::Action::help:
            std::fputs(kUsage.data(), stdout);
            return services::exitCompleted;
        case conversion::KavrenArguments::Action::version:
            std::printf("%s %s\n", name.c_str(), KAVREN_VERSION);
            return services::exitCompleted;
        case conversion::KavrenArguments::Action::usageError:
            std::fprintf(stderr, "%s: %s\nTry '%s --help'\n", name.c_str(), arguments.error.c_str(), name.c_str());
            return services::exitFailure;
        case conversion::KavrenArguments::Action::run:
            break;
    }
    try {
        const conversion::BatchOptions& batch = arguments.batch;
        // A batch starts a job per directory or image; the jobs and a typed run convert.
        const bool converts = arguments.batchJob || batch.directories.empty();
        // A signal that ends kavren takes the private image copies with it.
        dos::StagedFile::removeOnTerminatingSignals();
        dos::Session session(driveMappings(arguments.drives),
                             converts ? dos::ImageChanges::atRunEnd : dos::ImageChanges::inPlace);
        if (arguments.batchJob) {
            services::DosRunServices services(session);
            return conversion::runBatchJob(services, batch.directories.front(), batch.skipExisting,
                                           [&](int status) { return keepingImageChanges(session, status, name); });
        }
        if (!batch.directories.empty()) return conversion::runBatch(session, batch, name);
        return keepingImageChanges(session, runInteractive(session), name);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
        return services::exitFailure;
    }
}
