#pragma once
// One program's view of the DOS of its run: the drive table, the current drive
// and the current directory of every drive. These are shared by every program
// of a run, as DOS shares them system-wide: the first DOS-layer process of a
// run creates a state record and names it in the environment (KAVREN_DOS_STATE);
// its children join it, and a change one of them makes holds for the others.
//
// Every DOS path form is accepted: D:\A\B, D:A, \A, A, ., .., with '/' as a
// separator too. Names are 8.3, compared without regard to case.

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
    std::string dosPath;               // absolute and canonical: "C:\WORK\FOO.TXT", "C:\"
    std::filesystem::path hostPath;    // where it is, or would be created, on the host
    bool exists = false;
    bool isDirectory = false;
    std::string deviceName;            // "NUL", "CON", ... when the last element names a device
};

enum class OpenMode { read, write, append };  // write creates or truncates

class Session {
public:
    // Joins the run's shared state, or starts a new run from the DOS home
    // (made on first use) and the host working directory. `extraDrives` add or
    // replace drives for a new run. A new run also sets COMSPEC=C:\COMMAND.COM
    // and PATH=C:\DOS in this process's environment when they are absent or not
    // DOS values. Throws std::runtime_error when no DOS can be set up.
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

    DosError setCurrentDrive(char drive);                   // invalidDrive
    DosError changeDirectory(std::string_view path);        // the drive it names keeps it; the current drive stays

    // Resolves any path form against the current drive and directories. The
    // last element need not exist; every directory before it must
    // (pathNotFound), and the drive must be mapped (invalidDrive).
    Result<ResolvedPath> resolve(std::string_view path) const;

    // Find-first/find-next: the entries matching a pattern such as "*.DWC",
    // "C:\ARCS\*.*" or "FOO". Ordinary files, plus directories (with "." and
    // ".." first in a subdirectory) when `includeDirectories`. pathNotFound when
    // the directory is missing, noMoreFiles when nothing matches.
    Result<std::vector<DirectoryEntry>> find(std::string_view pattern, bool includeDirectories) const;

    DosError makeDirectory(std::string_view path);
    DosError removeDirectory(std::string_view path);        // refuses the root, a current directory, a non-empty one
    DosError deleteFile(std::string_view path);             // accessDenied for a read-only file
    DosError renameFile(std::string_view from, std::string_view to);

    // Opens a file (or device: NUL, CON) and returns a host file descriptor
    // owned by the caller. Honours DOS attributes itself, so the answers are the
    // same for root: a host file without owner write permission is read-only,
    // and a host directory without owner write permission refuses new entries.
    Result<int> openFile(std::string_view path, OpenMode mode);

    // Re-reads the shared state; call after a child process of the run ended.
    void reload();

private:
    bool beganRun_ = false;
    struct State;  // the drive table and current directories, and where they are shared
    std::unique_ptr<State> state_;
};

}  // namespace dos
