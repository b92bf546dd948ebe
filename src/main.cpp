// kavren: converts every ARC archive of one directory into a DWC archive;
// given directories, converts each of them in turn (the batch form).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_job.h"
#include "batch/batch_run.h"
#include "batch/kavren_arguments.h"
#include "conversion/conversion.h"
#include "dos/built_in_program.h"
#include "dos/dos_home.h"
#include "dos/exit_status.h"
#include "dos/program_name.h"
#include "dos/session.h"
#include "dos/staged_file.h"
#include "options/option_parser.h"
#include "services/command_runner.h"
#include "services/console.h"
#include "services/dos_run_services.h"
#include "services/failure_report.h"
#include "shell/program_main.h"
#include "tools/dwc/dwc.h"
#include "tools/pkunpak/pkunpak.h"

namespace {

// One screen; the manual (dist/man/kavren.h2m) tells the rest. Laid out for
// help2man: the line after the usage is the man page's NAME.
std::string usage(const std::string& name) {
    return "Usage: " + name + " [--drive X:=DIR]...\n"
           "  or:  " + name + " [OPTION]... DIR...\n"
           "Convert every ARC archive of a directory into a DWC archive.\n"
           "\n"
           "Without a DIR, " + name + " asks for one: a DOS path such as Z:\\HOME\\ANN or A:.\n"
           "Given DIRs (host paths, DOS paths, image files), it converts each. ARCs stay.\n"
           "\n"
           "Options:\n"
           "      --drive=X:=DIR   make directory or image file DIR drive X: (repeatable)\n"
           "  -r, --recursive      convert every directory at or below each DIR\n"
           "  -n, --dry-run        list what would be converted, replaced or skipped\n"
           "      --skip-existing  replace no DWC: skip one that has exactly its members\n"
           "  -j, --jobs=N         convert up to N archives at once (1 to 64)\n"
           "      --log=FILE       append the DOS transcript and every line to FILE\n"
           "  -v, --verbose        print each directory's DOS transcript too\n"
           "  -q, --quiet          print only what was not done and the summary\n"
           "  -o, --output=DIR     write the DWCs under DIR, mirroring each DIR's tree\n"
           "      --json           print JSON Lines: an object per archive and the summary\n"
           "  -h, --help           show this help and exit\n"
           "      --version        show the version and exit\n"
           "\n"
           "Exit status: 0 all converted, 1 some not converted, 2 a failure report or a\n"
           "usage error, 130 Ctrl-C, 128+N stopped by signal N. More: man kavren\n";
}

std::vector<dos::DriveMapping> driveMappings(const std::vector<batch::DriveArgument>& drives) {
    std::vector<dos::DriveMapping> mappings;
    for (const batch::DriveArgument& drive : drives)
        mappings.push_back(dos::driveMappingOf(drive.letter, drive.hostDirectory));
    return mappings;
}

// A run on diskette images works on private copies of them (dos::ImageChanges):
// they replace the images when the run ended by itself, converted or not,
// and never after a failure report, Ctrl-C or a signal that stops it, so
// those leave every image byte for byte as it was, and the run says so of
// each image it had changed: no line it printed then holds for the image
// (as for a signal that ends kavren). An image that cannot be put in place
// stays as it was, and the run says so.
batch::SettledRun keepingImageChanges(dos::Session& session, int status, const std::string& name) {
    if ((status != dos::exitSuccess && status != dos::exitNotAllDone) || services::breakPending() ||
        services::anyCommandEndedByBreak()) {
        const std::vector<std::string> left = session.leaveImagesAsTheyWere();
        for (const std::string& image : left)
            std::fprintf(stderr, "%s: the image %s was left as it was: none of this run's DWCs are in it\n", name.c_str(),
                         image.c_str());
        return {status, !left.empty()};
    }
    try {
        const std::vector<std::string> keptBeside = session.keepImageChanges();
        for (const std::string& line : keptBeside) std::fprintf(stderr, "%s: %s\n", name.c_str(), line.c_str());
        if (!keptBeside.empty() && status == dos::exitSuccess) return {dos::exitNotAllDone, false};
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
        return {dos::exitError, true};
    }
    return {status, false};
}

// Runs one conversion with default settings and returns its status. It leaves the image changes to
// main, which passes that status to keepingImageChanges().
int runInteractive(dos::Session& session) {
    services::DosRunServices services(session);
    // Declared outside the lambda, which captures it and the services by reference, so both
    // outlive the conversion whether it returns or throws into runWithFailureReport().
    conversion::ConversionState state;
    return services::runWithFailureReport(
        services, [&] { return conversion::runConversion(services, conversion::RunSettings{}, state); });
}

// A job of a batch (batch/batch_job.h) is marked in its environment,
// never on its command line; the mark goes at once, so that nothing the job
// starts inherits it.
bool takeBatchJobMark() {
    const char* mark = std::getenv(batch::kBatchJobVariable);
    const bool isJob = mark != nullptr && std::string_view(mark) == "1";
    unsetenv(batch::kBatchJobVariable);
    return isJob;
}

// The claims a job shares its directory by (taken out of the environment as the mark is).
std::string takeSharedArchives(bool batchJob) {
    const char* claims = std::getenv(batch::kSharedArchivesVariable);
    std::string handle = batchJob && claims != nullptr ? claims : "";
    unsetenv(batch::kSharedArchivesVariable);
    return handle;
}

// kavren carries its interpreter and both archivers: the command lines of a
// run start them as forked copies of kavren, without loading their program
// files (dos/built_in_program.h), whenever the DOS home's links lead to the
// programs beside kavren, as a run makes them.
void addBuiltInPrograms() {
    const auto programs = dos::programDirectory();
    dos::addBuiltInProgram(programs / "kavren-command", shell::programMain);
    dos::addBuiltInProgram(programs / "kavren-pkunpak", tools::pkunpak::programMain);
    dos::addBuiltInProgram(programs / "kavren-dwc", tools::dwc::programMain);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string name = dos::programName(argc > 0 ? argv[0] : "", "kavren");
    const bool batchJob = takeBatchJobMark();
    const std::string sharedArchives = takeSharedArchives(batchJob);
    batch::KavrenArguments arguments = batch::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (batchJob && arguments.action == batch::KavrenArguments::Action::run && arguments.batch.directories.size() != 1) {
        arguments.action = batch::KavrenArguments::Action::usageError;
        arguments.error = "a batch job converts one DIR";
    }
    switch (arguments.action) {
        case batch::KavrenArguments::Action::help:
            std::fputs(usage(name).c_str(), stdout);
            return dos::exitSuccess;
        case batch::KavrenArguments::Action::version:
            std::fputs(options::versionLine("kavren").c_str(), stdout);
            return dos::exitSuccess;
        case batch::KavrenArguments::Action::usageError:
            std::fputs(options::usageErrorLines(name, arguments.error).c_str(), stderr);
            return dos::exitError;
        case batch::KavrenArguments::Action::run:
            break;
    }
    try {
        const batch::BatchOptions& batch = arguments.batch;
        // A batch starts a job per directory or image; the jobs and a typed run convert.
        const bool converts = batchJob || batch.directories.empty();
        if (converts) addBuiltInPrograms();
        // A signal that ends kavren takes the private image copies with it.
        dos::StagedFile::removeOnTerminatingSignals();
        // A job that writes its DWCs elsewhere only reads its image: no
        // private copy is made beside it, and nothing is written into it.
        const bool changesImages = converts && !(batchJob && batch.output);
        dos::Session session(driveMappings(arguments.drives),
                             changesImages ? dos::ImageChanges::atRunEnd : dos::ImageChanges::inPlace);
        if (batchJob) {
            services::DosRunServices services(session);
            const batch::JobSettings job{.target = batch.directories.front(),
                                         .skipExisting = batch.skipExisting,
                                         .output = batch.output,
                                         .claims = sharedArchives};
            return batch::runBatchJob(services, job, [&](int status) { return keepingImageChanges(session, status, name); });
        }
        if (!batch.directories.empty()) {
            std::fputs(dos::warningLines(session.brokenDriveLinks(), name).c_str(), stderr);
            return batch::runBatch(session, batch, name);
        }
        return keepingImageChanges(session, runInteractive(session), name).status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
        return dos::exitError;
    }
}
