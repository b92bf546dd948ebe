#pragma once
// One program's view of the DOS of its run, and its one way to the host:
// every file, directory and process call of a kavren program goes through a
// Session. It holds the drive table, the current drive and the current
// directory of every drive. These are shared by every program
// of a run, as DOS shares them system-wide: the first DOS-layer process of a
// run creates a state record and names it in the environment (KAVREN_DOS_STATE)
// (at once, or when it first starts a child or keeps a note of the run,
// dos/run_note.h: StateRecord); its children join it, and a change one of
// them makes holds for the others.
//
// Every call that can fail returns a Result or a DosError, both
// [[nodiscard]] types: an error returned is an error to look at.
//
// Every DOS path form is accepted: D:\A\B, D:A, \A, A, ., .., with '/' as a
// separator too. Names are 8.3, compared without regard to case: each element
// is folded as DOS folds it (upper case, cut to 8.3, a trailing dot dropped).
// A name DOS refuses is pathNotFound as a directory and fileNotFound as the
// last element; ".." above the root is pathNotFound, and so is a directory
// path longer than 63 characters after "X:\". A host entry is found under its
// DOS name (its own or its alias, see directory_listing.h); new directories
// are made under their folded DOS name, and so are new files unless an
// entry of their stem lends them its spelling (the rule for new files of
// directory_listing.h: MY_S~PLG.DWC beside "My Stuff.arc" is stored as
// "My Stuff.dwc"). Device names (CON, AUX, PRN, NUL, COM1-4, LPT1-3,
// CLOCK$, with any extension, in any directory) never reach the host file
// system.
//
// The state is re-read by reload() and before every change, and written at
// once by every change; reads between changes use the copy last read. The
// drive table is set when a run begins and changes only by substituteDrive().
//
// The names of the directories a program works in are kept between calls
// (the directory cache, detail/directory_cache.h): kept right by the
// Session's own changes, read again when a directory's modification time
// moved, and dropped by reload(), which a program calls after a child ran.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/directory_listing.h"
#include "dos/dos_home.h"
#include "dos/file.h"
#include "dos/program_launch.h"
#include "dos/result.h"
#include "dos/vocabulary.h"

namespace dos {

// Where a host path given on a host command line is in DOS: the directory
// that holds it as a DOS path, and its last element both as stored on the
// host and, when DOS can name it, as DOS names it.
struct HostPathInDos {
    std::string directory;  // "Z:\HOME\ANN\MYOLDA~X7Q"
    std::string longName;   // "name.tar.gz", "FOO.ARC": the host name (empty when the path names a root)
    std::string dosPath;    // "Z:\HOME\ANN\MYOLDA~X7Q\NAME~ABC.GZ": the entry's DOS path, its alias
                            // included; for a new name, its DOS name when it is a valid one; else empty
    bool exists = false;
};

class StagedFile;  // dos/staged_file.h
namespace detail {
struct SessionAccess;  // the layer's own way in (a batch job's drive table, detail/session_access.h)
struct Location;       // where a Named is kept (detail/path_resolver.h)
}

// When a Session that begins a run makes the run's state record: at once,
// so that a Session made later in this process, or a process it did not
// start itself, can join the run; or only when it first starts a program or
// keeps a note of the run: an archiver called from a host shell, which does
// neither, then writes no record at all.
enum class StateRecord { atOnce, whenShared };

class Session {
public:
    // Joins the run's shared state, or starts a new run from the DOS home
    // (made on first use) and the host working directory. `extraDrives` add or
    // replace drives for a new run: a host directory, or an image file, which
    // makes an image drive. A new run also sets COMSPEC=C:\COMMAND.COM
    // and PATH=C:\DOS in this process's environment when they are absent or not
    // DOS values. When joining, `extraDrives` and `imageChanges` are not used:
    // the run's drive table is the one its first program set up. Throws
    // std::runtime_error when no DOS can be set up (the home cannot be made,
    // an extra drive is neither a directory nor a file, an image drive holds
    // no FAT12 or FAT16 volume or is in use by another run, no drive at all).
    explicit Session(const std::vector<DriveMapping>& extraDrives = {},
                     ImageChanges imageChanges = ImageChanges::inPlace, StateRecord record = StateRecord::atOnce);
    ~Session();  // the process that created the run's state removes it
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // True when this process began the run (it was started from a host shell).
    bool beganRun() const { return beganRun_; }
    // Whether the environment names a run's state, which a Session made now
    // would join: false for a program started from a host shell. Asks
    // nothing else, so it makes no home and no run.
    static bool runNamedInEnvironment();
    // The drive links of the home that lead nowhere and that no extra drive
    // replaced, as this session found them when it began its run (none when
    // it joined one): the program that began the run names them to its user.
    const std::vector<BrokenDriveLink>& brokenDriveLinks() const { return brokenDriveLinks_; }

    // For a run begun with ImageChanges::atRunEnd: puts the private copy of
    // every image drive in place of its image, durably. Without this call the
    // images stay as they were when the Session goes. An image that another
    // program changed during the run is left as it is, and the copy is kept
    // beside it under a name of its own: one line for each such image is
    // returned. Throws std::runtime_error when a copy cannot be put in place
    // (that image then stays as it was).
    [[nodiscard]] std::vector<std::string> keepImageChanges();

    // For a run begun with ImageChanges::atRunEnd that does not keep its
    // changes (a failure report, Ctrl-C, a signal): the host paths of the
    // images whose private copies the run changed, which stay as they were
    // (their copies go, as when the Session goes), for the run to say so.
    std::vector<std::string> leaveImagesAsTheyWere();

    // As DOS's SUBST: drive `letter` shows the host directory (or the
    // diskette image file) `hostRoot` from its root from now on, for every
    // program of the run, so that a directory of any depth is the root of a
    // drive; an empty `hostRoot` takes such a drive away again. An image
    // drive made so is changed in place. invalidDrive when the letter is no
    // letter, is a drive already (to add) or is none (to take away), or is
    // the current drive (to take away); pathNotFound when `hostRoot` is
    // neither a directory nor a file; unknownMedia for a file that holds no
    // FAT12 or FAT16 volume.
    DosError substituteDrive(char letter, std::string_view hostRoot);

    char currentDrive() const;
    bool driveExists(char drive) const;
    std::string currentDirectory(char drive) const;         // as CD prints it: "C:\", "C:\WORK"

    // These write the shared state at once, once it is shared; a failed write
    // is a DOS error too.
    DosError setCurrentDrive(char drive);                   // invalidDrive
    DosError changeDirectory(std::string_view path);        // the drive it names keeps it; the current drive stays
                                                            // pathNotFound for anything but an existing directory

    // The one lookup: resolves what `named` names against the current drive
    // and directories, and tells whether it exists and what it is, with the
    // attributes, size, time and identity of an existing file or directory
    // (dos/vocabulary.h ResolvedPath). The last element need not exist; every
    // directory before it must (pathNotFound), the drive must be mapped
    // (invalidDrive), and a directory found once must still be there
    // (pathNotFound).
    Result<ResolvedPath> resolve(const Named& named) const;

    // The bytes free on a drive (DIR's trailer); invalidDrive when unmapped.
    Result<std::uint64_t> freeSpace(char drive) const;
    // The volume label of a drive (a diskette image's), its blanks trimmed and
    // every byte outside printable ASCII shown as '_'; nothing when it has none.
    std::optional<std::string> volumeLabel(char drive) const;

    // Where a host path given on a host command line (absolute, or relative
    // to the host working directory) lies in DOS, aliases included: a host
    // folder "My Old Archives" shows under its alias. pathNotFound when no
    // drive holds its directory or that directory is missing.
    Result<HostPathInDos> locateHostPath(std::string_view hostPath) const;
    // The other way, for a message only: the host folder of a DOS directory,
    // as text, for the user to look into (what DOS never lists, such as the
    // temporaries a killed program left, is seen only there). Empty when the
    // directory is missing or lies inside a diskette image.
    std::string hostFolderText(std::string_view directory) const;

    // Find-first/find-next: the entries matching a pattern such as "*.DWC",
    // "C:\ARCS\*.*" or "FOO". Ordinary files, plus directories (with "." and
    // ".." first in a subdirectory) when `includeDirectories`, and hidden
    // entries (host dot-files such as ".profile") when `includeHidden`, then
    // sorted by DOS name. A path that names a directory ("C:\ARCS\", "..")
    // searches all of it. Devices are never found. pathNotFound when the
    // directory is missing, noMoreFiles when nothing matches. Each entry also
    // carries its long name, the name as stored on the host (the
    // long-file-name search).
    Result<std::vector<DirectoryEntry>> find(std::string_view pattern, bool includeDirectories,
                                             bool includeHidden = false) const;

    // How many of the programs' own temporary files lie in a directory: host
    // dot-files whose name begins with kTemporaryFilePrefix, which staged
    // files and spill files bear while they are written. DOS never lists
    // them, so those left by a program that a signal it could not catch ended
    // are seen only here. pathNotFound when the directory is missing.
    Result<std::size_t> countTemporaryFiles(std::string_view directory) const;

    // True when `directory` lies in the DOS home's own drive_c/ (as the home
    // made it, not a folder of the user's that a drive maps): a place of
    // kavren's alone, where a run that holds the home's lock may take what it
    // finds of its own for what a dead run left. False when it is missing.
    bool inHomesOwnDriveC(std::string_view directory) const;
    // Removes everything in a directory of a host drive, hidden entries and
    // subdirectories too (a link is removed, never followed), as the holder
    // of the home's lock does with a dead run's work directory: the number of
    // entries it held. pathNotFound when it is missing, invalidFunction inside
    // a diskette image, accessDenied when an entry cannot be removed (those
    // removed before stay removed).
    Result<std::size_t> removeEverythingIn(std::string_view directory);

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
    DosError deleteFile(const Named& named);
    // Renames or moves a file within a drive: notSameDevice across drives,
    // accessDenied when the new name exists, for a read-only file, a directory
    // or a device, fileNotFound when the source is missing.
    DosError renameFile(std::string_view from, std::string_view to);

    // Opens an ordinary file (or a device). write creates or truncates,
    // append creates or appends. NUL reads nothing and takes everything; CON
    // is the console (standard input or output of this program); PRN, AUX,
    // COMn, LPTn are driveNotReady (nothing attached), CLOCK$ accessDenied.
    // fileNotFound to read a missing file; accessDenied for a directory,
    // anything but an ordinary file, writing a read-only file or creating in
    // a read-only directory. A long name is never opened as a device.
    Result<File> open(const Named& named, OpenMode mode);

    // The directory a path names, found once, for calls that name entries
    // within it (Named): pathNotFound for anything but an existing
    // directory, invalidDrive for an unmapped drive.
    Result<Directory> openDirectory(std::string_view path) const;

    // A file with no name in the directory `directory` (a DOS path), gone
    // when closed: a buffer on that drive (the DWC packer's spill files).
    Result<File> createScratchFile(std::string_view directory);

    // Runs a program as a host process and waits for it (dos/program_launch.h);
    // the shared state is read again afterwards, whatever happened.
    ProgramExit runProgram(const ProgramLaunch& launch);
    // The same as the last thing this process does. A process that joined a
    // run has nothing left to do once its program ends (the run's record and
    // image copies are its first program's), so the program takes its place
    // (exec), started by the launcher's rules (argv, working directory,
    // environment, signal actions): nothing waits for it, its exit is this
    // process's, and what it changes in the shared state is the run's at
    // once. Returns only when the program could not be started. The process
    // that began the run runs it as runProgram() does.
    ProgramExit runProgramInPlace(const ProgramLaunch& launch);

    // Begins a new content for the ordinary file `named` names, written under
    // a hidden temporary name in its directory and put in place by the
    // StagedFile's commit() (dos/staged_file.h); until then nothing under that
    // name changes. The rules of open(write) apply: accessDenied for a
    // device (open it with open()), a directory, anything but an ordinary
    // file, a read-only file, or a directory that takes no new entries. A
    // symbolic link of that name is replaced by the file, never written through.
    Result<std::unique_ptr<StagedFile>> stageFile(const Named& named);

    // True when both paths name one existing file, under two names or
    // through a link.
    bool isSameFile(std::string_view first, std::string_view second) const;

    // Re-reads the shared state; call after a child process of the run ended.
    // A record that cannot be read leaves the copy as it was. The directory
    // cache starts again, since the child may have changed any directory.
    void reload();

private:
    friend struct detail::SessionAccess;
    Result<detail::Location> locate(const Named& named) const;
    // Makes the run's state record (named in KAVREN_DOS_STATE from then on),
    // when this process began the run and has none yet.
    DosError shareState() const;
    void makeRecord() const;  // the same, throwing std::runtime_error when it cannot
    DosError writeState() const;  // into the record, once there is one

    bool beganRun_ = false;
    std::vector<BrokenDriveLink> brokenDriveLinks_;
    struct State;  // the drive table and current directories, and where they are shared
    std::unique_ptr<State> state_;
    // The state of the session made last in this process and still alive. A
    // built-in program forked from a run (built_in_program.h) finds there, in
    // its copy of the starter's memory, what the starter knew of the directories.
    static State* latestState_;
    static void takeWhatTheStarterKnew(State& state);
};

}  // namespace dos
