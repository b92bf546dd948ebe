#pragma once
// The DOS home: a folder laid out like a Wine prefix. dosdevices/ holds one
// symlink per drive ("c:" -> "../drive_c", "z:" -> "/", and whatever a user
// adds); drive_c/ holds COMMAND.COM and DOS\PKUNPAK.EXE, DOS\DWC.EXE as links
// to the built programs.

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// What a drive is kept in: a host directory, or a FAT12/FAT16 image file
// (a diskette image) whose directories and files the drive shows.
enum class DriveKind { directory, image };

struct DriveMapping {
    char letter = 'C';                  // upper case A-Z
    std::filesystem::path hostRoot;     // absolute host directory, or the image file
    DriveKind kind = DriveKind::directory;
};

// A drive link of dosdevices/ that leads to no directory and no file: a
// mistyped target, a medium not mounted, something removed.
struct BrokenDriveLink {
    char letter = 'A';            // upper case
    std::filesystem::path link;   // the link itself, in dosdevices/
    std::filesystem::path target; // where it points; empty when it is no link at all
};

// "drive B: is missing: /home/ann/.local/share/kavren/dosdevices/b: points
// to /media/floppy, which is not there"
std::string describe(const BrokenDriveLink& link);
// One line for each, "PROGRAM: " and its description, for standard error.
std::string warningLines(const std::vector<BrokenDriveLink>& links, std::string_view program);

class DosHome {
public:
    // The file whose presence says that a home has had its standard drives.
    static constexpr const char* kStandardDrivesMark = ".standard-drives";

    // $KAVREN_HOME, else $XDG_DATA_HOME/kavren, else ~/.local/share/kavren.
    static std::filesystem::path defaultLocation();

    // Makes the home on first use and keeps its program links pointing at the
    // programs of `programDirectory` (kavren-command, kavren-pkunpak and
    // kavren-dwc, by absolute path): a link that is missing or points nowhere
    // is made; one that points at another build's or installation's program is
    // renewed by a rename over it, when the program here exists; a file at
    // that place that is no link is the user's and stays. Whatever of the
    // home is missing is made, beside what a user made there by hand
    // (drive_c/, the drive links c: and z: beside a user's own a:); the
    // drive links are made only once for a home (kStandardDrivesMark), so
    // a drive the user removed later stays removed.
    // Throws std::runtime_error with a clear message when the home cannot be made.
    static DosHome prepare(const std::filesystem::path& location, const std::filesystem::path& programDirectory);

    const std::filesystem::path& location() const { return location_; }

    // The drives the dosdevices/ links define, sorted by letter, with their
    // roots made canonical. Only entries named "x:" count (lower case wins
    // over an upper-case twin); one that leads to an ordinary file is an
    // image drive (whether it holds a FAT volume is checked by the run), one
    // that leads to neither a directory nor a file is no drive.
    std::vector<DriveMapping> drives() const;
    // The drive links of dosdevices/ that drives() leaves out because they
    // lead nowhere, sorted by letter.
    std::vector<BrokenDriveLink> brokenDriveLinks() const;
    // Both, from one reading of dosdevices/.
    struct DriveLinks {
        std::vector<DriveMapping> drives;
        std::vector<BrokenDriveLink> broken;
    };
    DriveLinks driveLinks() const;

    // Makes drive `letter` (A-Z) the host directory `root` for good, as a
    // user's "ln -s DIR dosdevices/x:" does (renewing the link by a rename
    // over it), or, with an empty root, removes the drive. Throws
    // std::runtime_error when the link cannot be changed.
    void mapDrive(char letter, const std::filesystem::path& root) const;

private:
    explicit DosHome(std::filesystem::path location) : location_(std::move(location)) {}
    std::filesystem::path location_;
};

// A host path given on a host command line made absolute against the host
// working directory (nothing is looked up: it need not exist).
std::filesystem::path absoluteHostPath(std::string_view hostPath);

// Drive `letter` over the host directory or image file that a host command
// line named (kavren --drive A:=DIR), made absolute as above; the run checks
// what it is.
DriveMapping driveMappingOf(char letter, std::string_view hostPath);

// The home directory of user `userId` in a passwd file's text, or "" when
// no well-formed line has that user id.
std::string homeInPasswd(std::istream& passwd, unsigned userId);

// $KAVREN_PROGRAM_DIR when set (tests run from elsewhere), else the directory
// of the running executable (where its sibling programs are).
std::filesystem::path programDirectory();

}  // namespace dos
