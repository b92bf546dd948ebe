#include "dos/dos_home.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "dos/ascii_case.h"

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

// $HOME, else the user's line of /etc/passwd: the programs are linked
// statically, and a static C library could look a user up by getpwuid only
// through name-service modules of its own exact version.
fs::path userHome() {
    std::string home = environmentValue("HOME");
    if (home.empty()) {
        std::ifstream passwd("/etc/passwd");
        home = homeInPasswd(passwd, getuid());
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

// Makes or renews a symbolic link: a new link under a temporary name, renamed
// over the old one, so that a program started meanwhile finds the old link or
// the new one, never none. The temporary name is a host dot-file, which DOS
// does not see. A link made by someone else at the same time is as good as ours.
void makeLink(const fs::path& target, const fs::path& link) {
    const fs::path temporary =
        link.parent_path() / ("." + link.filename().string() + ".new." + std::to_string(getpid()));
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

// A program link is kavren's own: it is made when missing or pointing nowhere,
// and renewed when it points at another program (an installed kavren must not
// run a build tree's archivers), but only when this run's program is there, so
// a working link is never traded for one that points nowhere. Anything at that
// place that is no link was put there by the user and is left alone.
bool programLinkNeedsRenewal(const fs::path& link, const fs::path& ownProgram) {
    std::error_code error;
    const fs::file_status entry = fs::symlink_status(link, error);
    if (!fs::exists(entry)) return true;
    if (!fs::is_symlink(entry)) return false;
    if (!fs::exists(fs::status(link, error))) return true;
    const fs::path target = fs::read_symlink(link, error);
    if (error || target == ownProgram) return false;
    return fs::exists(ownProgram, error);
}

// "x:" or "X:", whatever it leads to.
bool hasDriveLink(const fs::path& devices, char lowerCaseLetter) {
    std::error_code error;
    for (const char letter : {lowerCaseLetter, toUpperAscii(lowerCaseLetter)})
        if (fs::exists(fs::symlink_status(devices / std::string{letter, ':'}, error))) return true;
    return false;
}

// The mark says the standard drives were made; what it holds is for a reader.
void writeMark(const fs::path& mark) {
    std::ofstream file(mark);
    file << "kavren made the standard drives c: and z: of this home; a drive removed since stays removed\n";
    if (!file.flush()) throw std::runtime_error("cannot write " + mark.string());
}

bool isDriveLinkName(const std::string& name) {
    return name.size() == 2 && name[1] == ':' &&
           ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
}

struct DriveLinkEntry {
    std::string name;       // "a:", "Z:"
    fs::path path;
    fs::file_status status;  // of what it leads to
};

// The entries of dosdevices/ named as drive links ("x:", in either case),
// with what each leads to.
std::vector<DriveLinkEntry> driveLinkEntries(const fs::path& devices) {
    std::vector<DriveLinkEntry> entries;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(devices, error)) {
        std::string name = entry.path().filename().string();
        if (!isDriveLinkName(name)) continue;
        std::error_code statusError;
        entries.push_back({std::move(name), entry.path(), fs::status(entry.path(), statusError)});
    }
    return entries;
}

}  // namespace

std::string homeInPasswd(std::istream& passwd, unsigned userId) {
    // name:password:uid:gid:gecos:home:shell
    constexpr std::size_t kUidField = 2, kHomeField = 5;
    std::string line;
    while (std::getline(passwd, line)) {
        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            const std::size_t colon = line.find(':', start);
            fields.push_back(std::string_view(line).substr(start, colon - start));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        if (fields.size() <= kHomeField || fields[kUidField] != std::to_string(userId)) continue;
        return std::string(fields[kHomeField]);
    }
    return {};
}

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
    const fs::path madeMark = home / kStandardDrivesMark;
    std::error_code error;
    // A home that an earlier kavren made has its program links but no mark.
    const bool madeBefore = fs::exists(madeMark, error) ||
                            (fs::exists(devices, error) && fs::exists(fs::symlink_status(driveC / "COMMAND.COM", error)));

    makeDirectories(devices);
    makeDirectories(driveC / "DOS");
    if (!madeBefore) {
        // The standard drives go into a home once, beside whatever the user
        // made there first (a dosdevices/ with only a:): a drive removed
        // later stays removed.
        if (!hasDriveLink(devices, 'c')) makeLink("../drive_c", devices / "c:");
        if (!hasDriveLink(devices, 'z')) makeLink("/", devices / "z:");
        writeMark(madeMark);
    }
    const fs::path programs = fs::absolute(programDirectory);
    for (const ProgramLink& link : kProgramLinks) {
        const fs::path where = driveC / link.linkInDriveC;
        if (programLinkNeedsRenewal(where, programs / link.program)) makeLink(programs / link.program, where);
    }
    return DosHome(home);
}

DosHome::DriveLinks DosHome::driveLinks() const {
    DriveLinks links;
    for (const DriveLinkEntry& entry : driveLinkEntries(location_ / "dosdevices")) {
        std::error_code error;
        // A drive whose root is gone is no drive; a link to a file is a diskette image.
        if (!fs::is_directory(entry.status) && !fs::is_regular_file(entry.status)) {
            const fs::path target = fs::read_symlink(entry.path, error);
            links.broken.push_back({toUpperAscii(entry.name[0]), entry.path, error ? fs::path() : target});
            continue;
        }
        const DriveKind kind = fs::is_directory(entry.status) ? DriveKind::directory : DriveKind::image;
        const fs::path root = fs::canonical(entry.path, error);
        if (error) continue;
        const char letter = toUpperAscii(entry.name[0]);
        const bool lowerCaseLinkToo = letter == entry.name[0] && fs::exists(location_ / "dosdevices" / std::string{
            static_cast<char>(letter - 'A' + 'a'), ':'}, error);
        if (!lowerCaseLinkToo) links.drives.push_back({letter, root, kind});  // link names are lower case; "C:" is a stray
    }
    std::sort(links.drives.begin(), links.drives.end(),
              [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
    std::sort(links.broken.begin(), links.broken.end(),
              [](const BrokenDriveLink& a, const BrokenDriveLink& b) { return a.letter < b.letter; });
    return links;
}

std::vector<DriveMapping> DosHome::drives() const { return driveLinks().drives; }

std::vector<BrokenDriveLink> DosHome::brokenDriveLinks() const { return driveLinks().broken; }

std::string describe(const BrokenDriveLink& link) {
    const std::string drive = std::string("drive ") + link.letter + ": ";
    if (link.target.empty()) return drive + "is no drive: " + link.link.string() + " is no link to a directory or an image file";
    return drive + "is missing: " + link.link.string() + " points to " + link.target.string() + ", which is not there";
}

std::string warningLines(const std::vector<BrokenDriveLink>& links, std::string_view program) {
    std::string lines;
    for (const BrokenDriveLink& link : links) lines += std::string(program) + ": " + describe(link) + "\n";
    return lines;
}

fs::path absoluteHostPath(std::string_view hostPath) { return fs::absolute(fs::path(std::string(hostPath))); }

DriveMapping driveMappingOf(char letter, std::string_view hostPath) { return {letter, absoluteHostPath(hostPath)}; }

void DosHome::mapDrive(char letter, const fs::path& root) const {
    const char lower = dos::toLowerAscii(letter);
    const fs::path devices = location_ / "dosdevices";
    for (const char name : {lower, dos::toUpperAscii(letter)}) {
        if (name == lower && !root.empty()) continue;
        std::error_code error;
        fs::remove(devices / std::string{name, ':'}, error);  // a stray upper-case twin goes too
    }
    if (!root.empty()) makeLink(root, devices / std::string{lower, ':'});
}

fs::path programDirectory() {
    if (std::string directory = environmentValue("KAVREN_PROGRAM_DIR"); !directory.empty()) return directory;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) throw std::runtime_error("cannot find the program directory: " + error.message());
    return executable.parent_path();
}

}  // namespace dos
