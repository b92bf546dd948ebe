#pragma once
// The DOS state a run shares: the drive table, the current drive and the
// current directory of every drive, and the private file that carries it from
// one program of the run to the next. Internal to the DOS layer.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_home.h"

namespace dos::detail {

struct DriveState {
    char letter = 'C';
    std::filesystem::path hostRoot;  // a host directory, or the image file of an image drive
    std::string directory = "\\";  // current directory without the drive: "\" or "\WORK\SUB"
    DriveKind kind = DriveKind::directory;
};

struct SharedState {
    std::filesystem::path home;      // the DOS home the run began in, absolute
    char currentDrive = 'C';
    std::vector<DriveState> drives;  // sorted by letter, one per letter

    const DriveState* drive(char letter) const;
    DriveState* drive(char letter);
};

// NUL-separated fields, so host paths of every kind fit.
std::string encodeState(const SharedState& state);
std::optional<SharedState> decodeState(std::string_view text);

// The state record of a run on disk. It holds the newest state and the one
// before, and a write replaces the older in place, so a reader never sees
// half of one, not even after a writer was killed in mid-write (the
// programs of a run take turns, never writing at once). A record is named
// "kavren-dos-PID-XXXXXX" after the process that made it (and removes it
// when the run ends), the run's other files "kavren-dos-PID-XXXXXX.YYYYYY",
// so that the records of killed runs can be told from those of live ones.
class StateFile {
public:
    // A new private record (mode 0600) of this process in $TMPDIR or /tmp.
    // Throws std::runtime_error when none can be made.
    static StateFile create();
    explicit StateFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }
    std::optional<SharedState> read() const;  // nothing when missing or damaged
    // Replaces the older copy with `state`, as the successor of the copy this
    // object last read or wrote.
    DosError write(const SharedState& state) const;
    void remove() const;

private:
    std::filesystem::path path_;
    mutable std::uint64_t sequence_ = 0;  // of the copy last read or written
    mutable std::size_t secondSlot_ = 0;  // where the second copy goes; 0: not known yet
};

// A private file's whole text; nothing when it is missing or cannot be read.
std::optional<std::string> readPrivateFile(const std::filesystem::path& path);
// Writes `text` to a new private file (mode 0600) beside `path` and renames
// it over `path`, so that a reader never sees half of it; the new file is
// removed when that fails.
DosError replacePrivateFile(const std::filesystem::path& path, std::string_view text);

// Removes the records in $TMPDIR (or /tmp) that runs of the DOS home `home`
// left behind when they were killed: those whose making process is gone, and
// the temporaries of those and of records that are gone; killed runs' records
// of homes that no longer exist go too. A record of a live process, of
// another home that exists, or that cannot be read is left alone. Returns
// the records removed.
std::vector<std::filesystem::path> removeRecordsOfKilledRuns(const std::filesystem::path& home);

}  // namespace dos::detail
