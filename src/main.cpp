// kavren: converts every ARC archive of one directory into a DWC archive.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion.h"
#include "dos/session.h"
#include "services/console.h"
#include "services/dos_session.h"
#include "services/failure_report.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: kavren [--drive X:=DIR]...\n"
    "Converts every ARC archive of one directory into a DWC archive of the same\n"
    "base name. kavren asks for the directory (a DOS path such as Z:\\HOME\\ANN\\ARCS\n"
    "or A:) and leaves the ARC archives in place.\n"
    "\n"
    "  --drive X:=DIR  makes host directory DIR drive X: for this run (repeatable)\n"
    "  --help          shows this text\n"
    "  --version       shows the version\n";

// "A:=/home/ann/disk" -> drive A over that directory.
bool parseDrive(std::string_view text, dos::DriveMapping& mapping) {
    if (text.size() < 4 || text[1] != ':' || text[2] != '=') return false;
    char letter = text[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return false;
    mapping.letter = letter;
    mapping.hostRoot = std::filesystem::absolute(std::string(text.substr(3)));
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

    services::initializeConsole();
    try {
        dos::Session session(drives);
        services::useSession(session);
        return services::runWithFailureReport(conversion::runConversion);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kavren: %s\n", error.what());
        return services::exitFailure;
    }
}
