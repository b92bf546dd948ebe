// kavren: converts every ARC archive of one directory into a DWC archive.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion.h"
#include "dos/session.h"
#include "services/dos_run_services.h"
#include "services/failure_report.h"

namespace {

// Laid out for help2man too: the line after the usage names the program's job
// (the man page's NAME), and "Options:", "Environment:", "Files:" and
// "Examples:" start man page sections.
constexpr std::string_view kUsage =
    "Usage: kavren [--drive X:=DIR]...\n"
    "Convert every ARC archive of one directory into a DWC archive.\n"
    "\n"
    "kavren asks for the directory (a DOS path with its drive, such as\n"
    "Z:\\HOME\\ANN\\ARCS, or A: for a diskette). For each ARC archive there it\n"
    "unpacks the archive, packs its files into a DWC archive of the same base\n"
    "name, tests that and checks it against the ARC, and copies it beside the\n"
    "ARC. The ARC archives are left in place.\n"
    "\n"
    "Exit status:\n"
    "  0    every archive was converted\n"
    "  1    the run completed, but some archives were not converted\n"
    "  2    the run ended with a failure report, or C:\\ABCD1234 held files of an\n"
    "       earlier run\n"
    "  130  the run was broken off with Ctrl-C at the prompt\n"
    "\n"
    "Options:\n"
    "  --drive X:=DIR  make host directory DIR drive X: for this run (repeatable)\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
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
    "\n"
    "Examples:\n"
    "  $ kavren --drive A:=/media/floppy\n"
    "  $ printf '%s\\n' 'Z:\\HOME\\ANN\\ARCS' | kavren\n";

// "A:=/home/ann/disk" -> drive A over that directory.
bool parseDrive(std::string_view text, dos::DriveMapping& mapping) {
    if (text.size() < 4 || text[1] != ':' || text[2] != '=') return false;
    char letter = text[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return false;
    mapping.letter = letter;
    mapping.hostRoot = dos::absoluteHostPath(text.substr(3));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<dos::DriveMapping> drives;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help") {
            std::fputs(kUsage.data(), stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("kavren %s\n", KAVREN_VERSION);
            return 0;
        }
        dos::DriveMapping mapping;
        std::string_view value = argument.substr(0, 8) == "--drive=" ? argument.substr(8) : std::string_view{};
        if (argument == "--drive" && i + 1 < argc) value = argv[++i];
        if (value.empty() || !parseDrive(value, mapping)) {
            std::fprintf(stderr, "kavren: bad argument '%s'\n%s", argv[i], kUsage.data());
            return services::exitFailure;
        }
        drives.push_back(mapping);
    }

    try {
        dos::Session session(drives);
        services::DosRunServices services(session);
        conversion::ConversionState state;
        return services::runWithFailureReport(
            services, [&] { return conversion::runConversion(services, conversion::RunSettings{}, state); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kavren: %s\n", error.what());
        return services::exitFailure;
    }
}
