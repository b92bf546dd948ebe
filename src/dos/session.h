#pragma once
// One program's view of the DOS of its run: the drive table, the current drive
// and the current directory of every drive. These are shared by every program
// of a run, as DOS shares them system-wide: the first DOS-layer process of a
// run creates a state record and names it in the environment (KAVREN_DOS_STATE);
// its children join it, and a change one of them makes holds for the others.
//
// Every DOS path form is accepted: D:\A\B, D:A, \A, A, ., .., with '/' as a
// separator too. Names are 8.3, compared without regard to case: each element
// is folded as DOS folds it (upper case, cut to 8.3, a trailing dot dropped).
// A name DOS refuses is pathNotFound as a directory and fileNotFound as the
// last element; ".." above the root is pathNotFound, and so is a directory
// path longer than 63 characters after "X:\". A host entry is found under its
// DOS name (its own or its alias, see directory_listing.h); new files and
// directories are made under their folded DOS name. Device names (CON, AUX,
// PRN, NUL, COM1-4, LPT1-3, CLOCK$, with any extension, in any directory)
// never reach the host file system.
//
// The state is re-read by reload() and before every change, and written at
// once by every change; reads between changes use the copy last read.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/directory_listing.h"
#include "dos/dos_home.h"
#include "dos/result.h"

namespace dos {

struct ResolvedPath {
    char drive = 'C';
    std::string dosPath;               // absolute and canonical: "C:\WORK\FOO.TXT", "C:\"; "NUL" for a device
    std::filesystem::path hostPath;    // where it is, or would be created, on the host (a device: /dev/null for
                                       // NUL, /dev/stdout for CON, empty for the others)
    bool exists = false;
    bool isDirectory = false;
    std::string deviceName;            // "NUL", "CON", ... when the last element names a device
};

enum class OpenMode { read, write, append };  // write creates or truncates

class StagedFile;  // dos/staged_file.h
// How the host names of the programs' temporary files begin (".kavren-staged-",
// ".kavren-dwc-spill-"): a dot-file, hidden from DOS.
inline constexpr std::string_view kTemporaryFilePrefix = ".kavren-";

class Session {
public:
    // Joins the run's shared state, or starts a new run from the DOS home
    // (made on first use) and the host working directory. `extraDrives` add or
    // replace drives for a new run. A new run also sets COMSPEC=C:\COMMAND.COM
    // and PATH=C:\DOS in this process's environment when they are absent or not
    // DOS values. When joining, `extraDrives` are not used: the run's drive
    // table is the one its first program set up. Throws std::runtime_error
    // when no DOS can be set up (the home cannot be made, an extra drive is no
    // directory, no drive at all).
    explicit Session(const std::vector<DriveMapping>& extraDrives = {});
    ~Session();  // the process that created the run's state removes it
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // True when this process began the run (it was started from a host shell).
    bool beganRun() const { return beganRun_; }

    char currentDrive() const;
    bool driveExists(char drive) const;
    std::filesystem::path driveRoot(char drive) const;      // empty when the drive is not mapped
    std::string currentDirectory(char drive) const;         // as CD prints it: "C:\", "C:\WORK"
    std::filesystem::path hostCurrentDirectory() const;      // of the current drive

    // These write the shared state at once; a failed write is a DOS error too.
    DosError setCurrentDrive(char drive);                   // invalidDrive
    DosError changeDirectory(std::string_view path);        // the drive it names keeps it; the current drive stays
                                                            // pathNotFound for anything but an existing directory

    // Resolves any path form against the current drive and directories. The
    // last element need not exist; every directory before it must
    // (pathNotFound), and the drive must be mapped (invalidDrive).
    Result<ResolvedPath> resolve(std::string_view path) const;

    // Find-first/find-next: the entries matching a pattern such as "*.DWC",
    // "C:\ARCS\*.*" or "FOO". Ordinary files, plus directories (with "." and
    // ".." first in a subdirectory) when `includeDirectories`, then sorted by
    // DOS name. A path that names a directory ("C:\ARCS\", "..") searches all
    // of it. Devices are never found. pathNotFound when the directory is
    // missing, noMoreFiles when nothing matches.
    Result<std::vector<DirectoryEntry>> find(std::string_view pattern, bool includeDirectories) const;

    // How many of the programs' own temporary files lie in a directory: host
    // dot-files whose name begins with kTemporaryFilePrefix, which staged
    // files and spill files bear while they are written. DOS never lists
    // them, so those left by a program that a signal it could not catch ended
    // are seen only here. pathNotFound when the directory is missing.
    Result<std::size_t> countTemporaryFiles(std::string_view directory) const;

    // The changes below honour DOS attributes themselves, so the answers are
    // the same for root: a host entry without owner write permission is
    // read-only, and a host directory without it takes no new entries and
    // gives none up (accessDenied).

    // accessDenied for an existing name or a device; pathNotFound for a
    // missing parent, a refused name or a path over 63 characters.
    DosError makeDirectory(std::string_view path);
    // accessDenied for the root and a non-empty directory, currentDirectory
    // for the current directory of any drive, pathNotFound when it is missing
    // or no directory.
    DosError removeDirectory(std::string_view path);
    // fileNotFound when missing; accessDenied for a read-only file, a
    // directory or a device.
    DosError deleteFile(std::string_view path);
    // Renames or moves a file within a drive: notSameDevice across drives,
    // accessDenied when the new name exists, for a read-only file, a directory
    // or a device, fileNotFound when the source is missing.
    DosError renameFile(std::string_view from, std::string_view to);

    // Opens an ordinary file (or a device) and returns a host file descriptor
    // owned by the caller, with close-on-exec set (dup2 it for a child).
    // write creates or truncates, append creates or appends. NUL is /dev/null;
    // CON is a copy of standard input or output (the console of a host
    // program); PRN, AUX, COMn, LPTn are driveNotReady (nothing attached),
    // CLOCK$ accessDenied. fileNotFound to read a missing file; accessDenied
    // for a directory, anything but an ordinary file, writing a read-only file
    // or creating in a read-only directory.
    Result<int> openFile(std::string_view path, OpenMode mode);

    // Begins a new content for the ordinary file `path` names, written under
    // a hidden temporary name in its directory and put in place by the
    // StagedFile's commit() (dos/staged_file.h); until then nothing under that
    // name changes. The rules of openFile(write) apply: accessDenied for a
    // device (open it with openFile), a directory, anything but an ordinary
    // file, a read-only file, or a directory that takes no new entries. A
    // symbolic link of that name is replaced by the file, never written through.
    [[nodiscard]] Result<std::unique_ptr<StagedFile>> stageFile(std::string_view path);

    // True when both paths name one existing file, under two names or
    // through a link.
    bool isSameFile(std::string_view first, std::string_view second) const;

    // Re-reads the shared state; call after a child process of the run ended.
    // A record that cannot be read leaves the copy as it was.
    void reload();

private:
    bool beganRun_ = false;
    struct State;  // the drive table and current directories, and where they are shared
    std::unique_ptr<State> state_;
};

}  // namespace dos
