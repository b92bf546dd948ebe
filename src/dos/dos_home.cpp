#include "dos/dos_home.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "ascii.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

struct ProgramLink {
    const char* linkInDriveC;  // relative to drive_c/
    const char* program;       // executable in the program directory
};

constexpr ProgramLink kProgramLinks[] = {
    {"COMMAND.COM", "kavren-command"},
    {"DOS/PKUNPAK.EXE", "kavren-pkunpak"},
    {"DOS/DWC.EXE", "kavren-dwc"},
};

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

fs::path userHome() {
    std::string home = environmentValue("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid())) home = entry->pw_dir;
    }
    if (home.empty()) throw std::runtime_error("cannot find the DOS home: neither KAVREN_HOME nor HOME is set");
    return home;
}

void makeDirectories(const fs::path& directory) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) {
        throw std::runtime_error("cannot make the DOS home directory " + directory.string() + ": " + error.message());
    }
}

// Makes or renews a symbolic link; a link made by someone else at the same
// time is as good as ours.
void makeLink(const fs::path& target, const fs::path& link) {
    fs::path temporary = link;
    temporary += ".new." + std::to_string(getpid());
    std::error_code error;
    fs::remove(temporary, error);
    fs::create_symlink(target, temporary, error);
    if (!error) fs::rename(temporary, link, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw std::runtime_error("cannot make the link " + link.string() + ": " + error.message());
    }
}

// True for a link whose target is gone (or a missing entry).
bool pointsNowhere(const fs::path& link) {
    std::error_code error;
    return !fs::exists(fs::status(link, error));
}

bool isDriveLinkName(const std::string& name) {
    return name.size() == 2 && name[1] == ':' &&
           ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
}

}  // namespace

fs::path DosHome::defaultLocation() {
    if (std::string home = environmentValue("KAVREN_HOME"); !home.empty()) return home;
    // XDG asks that a relative value be ignored.
    if (std::string data = environmentValue("XDG_DATA_HOME"); !data.empty() && data.front() == '/') {
        return fs::path(data) / "kavren";
    }
    return userHome() / ".local" / "share" / "kavren";
}

DosHome DosHome::prepare(const fs::path& location, const fs::path& programDirectory) {
    const fs::path home = fs::absolute(location);
    const fs::path devices = home / "dosdevices";
    const fs::path driveC = home / "drive_c";
    const bool firstUse = !fs::exists(devices);

    makeDirectories(devices);
    makeDirectories(driveC / "DOS");
    if (firstUse) {
        // Only a new home gets the standard drives: a user may remove them.
        makeLink("../drive_c", devices / "c:");
        makeLink("/", devices / "z:");
    }
    const fs::path programs = fs::absolute(programDirectory);
    for (const ProgramLink& link : kProgramLinks) {
        const fs::path where = driveC / link.linkInDriveC;
        if (pointsNowhere(where)) makeLink(programs / link.program, where);
    }
    return DosHome(home);
}

std::vector<DriveMapping> DosHome::drives() const {
    std::vector<DriveMapping> result;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(location_ / "dosdevices", error)) {
        const std::string name = entry.path().filename().string();
        if (!isDriveLinkName(name)) continue;
        std::error_code statusError;
        if (!fs::is_directory(entry.path(), statusError)) continue;  // a drive whose root is gone is no drive
        const fs::path root = fs::canonical(entry.path(), statusError);
        if (statusError) continue;
        const char letter = detail::toUpperAscii(name[0]);
        const bool lowerCaseLinkToo = letter == name[0] && fs::exists(location_ / "dosdevices" / std::string{
            static_cast<char>(letter - 'A' + 'a'), ':'}, statusError);
        if (!lowerCaseLinkToo) result.push_back({letter, root});  // link names are lower case; "C:" is a stray
    }
    std::sort(result.begin(), result.end(),
              [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
    return result;
}

fs::path programDirectory() {
    if (std::string directory = environmentValue("KAVREN_PROGRAM_DIR"); !directory.empty()) return directory;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) throw std::runtime_error("cannot find the program directory: " + error.message());
    return executable.parent_path();
}

}  // namespace dos
