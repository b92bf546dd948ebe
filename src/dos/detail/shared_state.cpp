#include "shared_state.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "dos/unique_fd.h"
#include "path_resolver.h"

namespace dos::detail {

namespace fs = std::filesystem;

namespace {

// Compared whole as the first field: change it together with the field layout, or a record in the
// old layout could be decoded as the new one.
constexpr std::string_view kMagic = "kavren-dos-state 3";
constexpr std::size_t kDriveFields = 4;  // letter, host root, current directory, kind
constexpr std::string_view kRecordPrefix = "kavren-dos-";

bool isDriveLetter(std::string_view field) { return field.size() == 1 && field[0] >= 'A' && field[0] <= 'Z'; }

// The views point into `text`, which must outlive them. Empty fields are kept, so positions stay
// meaningful.
std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        const std::size_t end = text.find('\0');
        if (end == std::string_view::npos) return {};  // the last field lacks its terminator: damaged
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return fields;
}

// A write may take only part of the data, so the loop drops what was taken and goes on with the
// rest. After false, errno still tells why the write failed.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A record holds two copies of the state, each in a slot of its own: a
// sequence number, the length of the encoded state and a checksum of both
// and the state, then the state. A write puts the new state, in place, into
// the slot of the older copy; a read takes the newest whole copy. So a
// writer killed in mid-write leaves the copy before it in force, as a
// rename over the record would, without a file made and renamed for every
// change (a rename over a file costs a forced flush on ext4). The states of
// one run differ only in their current directories (the drive table stays
// as the run began), so the second slot begins at the first multiple of
// kSlotAlignment that leaves room for any of them in the first, reckoned
// from the first state written; a record stays about 1 KB (a file-size
// limit of the run holds for it too). A reader looks for it at every multiple.
constexpr std::size_t kSlotAlignment = 512;
constexpr std::size_t kSlotHeader = 8 + 4 + 8;

std::uint64_t checksumOf(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    return hash;
}

void putNumber(std::string& out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint64_t numberAt(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

std::string slotOf(std::uint64_t sequence, std::string_view state) {
    std::string slot;
    putNumber(slot, sequence, 8);
    putNumber(slot, state.size(), 4);
    std::string covered = slot;
    covered += state;
    putNumber(slot, checksumOf(covered), 8);
    slot += state;
    return slot;
}

struct SlotContent {
    std::uint64_t sequence = 0;
    std::string_view state;
};

// The copy a slot's bytes hold, when it is whole.
std::optional<SlotContent> slotIn(std::string_view slot) {
    if (slot.size() < kSlotHeader) return std::nullopt;
    const std::uint64_t length = numberAt(slot, 8, 4);
    if (length > slot.size() - kSlotHeader) return std::nullopt;  // cut short
    std::string covered(slot.substr(0, 12));
    covered += slot.substr(kSlotHeader, length);
    if (numberAt(slot, 12, 8) != checksumOf(covered)) return std::nullopt;
    return SlotContent{numberAt(slot, 0, 8), slot.substr(kSlotHeader, length)};
}

// Where the copy of a sequence number goes: the first one into the first slot.
off_t slotOffsetOf(std::uint64_t sequence, std::size_t secondSlot) {
    return static_cast<off_t>((sequence + 1) % 2 * secondSlot);
}

// An unset, empty or relative TMPDIR gives /tmp. Records are made and swept through this one
// function, so both look in the same place.
fs::path temporaryDirectory() {
    const char* directory = std::getenv("TMPDIR");
    return directory != nullptr && directory[0] == '/' ? fs::path(directory) : fs::path("/tmp");
}

}  // namespace

const DriveState* SharedState::drive(char letter) const {
    for (const DriveState& entry : drives) {
        if (entry.letter == letter) return &entry;
    }
    return nullptr;
}

// The cast is sound because this overload runs only on a non-const object, whose drives are
// therefore not const either.
DriveState* SharedState::drive(char letter) {
    return const_cast<DriveState*>(static_cast<const SharedState*>(this)->drive(letter));
}

std::string encodeState(const SharedState& state) {
    std::string text;
    auto field = [&text](std::string_view value) {
        text += value;
        text += '\0';
    };
    field(kMagic);
    field(state.home.native());
    field(std::string(1, state.currentDrive));
    for (const DriveState& drive : state.drives) {
        field(std::string(1, drive.letter));
        field(drive.hostRoot.native());
        field(drive.directory);
        field(drive.kind == DriveKind::image ? "image" : "directory");
    }
    return text;
}

std::optional<SharedState> decodeState(std::string_view text) {
    const std::vector<std::string_view> fields = splitFields(text);
    // The count is tested first, since the later tests index into the fields. Three head fields
    // and four per drive must come out even: two drives make 11 fields, and (11 - 3) % 4 is 0; a
    // twelfth field leaves 1 and the record is refused.
    if (fields.size() < 3 || fields[0] != kMagic || !isDriveLetter(fields[2]) || (fields.size() - 3) % kDriveFields != 0) {
        return std::nullopt;
    }
    SharedState state;
    state.home = fs::path(std::string(fields[1]));
    state.currentDrive = fields[2][0];
    for (std::size_t i = 3; i < fields.size(); i += kDriveFields) {
        const std::string_view kind = fields[i + 3];
        // One bad drive refuses the whole record, so a caller never gets a partial drive table.
        if (!isDriveLetter(fields[i]) || fields[i + 1].empty() || fields[i + 2].empty() || fields[i + 2][0] != '\\' ||
            (kind != "image" && kind != "directory")) {
            return std::nullopt;
        }
        state.drives.push_back({fields[i][0], fs::path(std::string(fields[i + 1])), std::string(fields[i + 2]),
                                kind == "image" ? DriveKind::image : DriveKind::directory});
    }
    return state;
}

StateFile StateFile::create() {
    std::string name = (temporaryDirectory() / (std::string(kRecordPrefix) + std::to_string(getpid()) + "-XXXXXX")).native();
    const UniqueFd fd(mkstemp(name.data()));
    if (!fd) throw std::runtime_error("cannot make the DOS state file " + name + ": " + std::strerror(errno));
    return StateFile(name);
}

std::optional<SharedState> StateFile::read() const {
    const std::optional<std::string> record = readPrivateFile(path_);
    if (!record) return std::nullopt;
    std::optional<SlotContent> newest;
    std::size_t newestAt = 0;
    for (std::size_t offset = 0; offset < record->size(); offset += kSlotAlignment) {
        const std::optional<SlotContent> copy = slotIn(std::string_view(*record).substr(offset));
        if (copy && (!newest || copy->sequence > newest->sequence)) {
            newest = copy;
            newestAt = offset;
        }
        if (copy && offset > 0) secondSlot_ = offset;
    }
    if (!newest) return std::nullopt;
    std::optional<SharedState> state = decodeState(newest->state);
    if (!state) return std::nullopt;
    sequence_ = newest->sequence;
    if (newestAt > 0) secondSlot_ = newestAt;
    return state;
}

DosError StateFile::write(const SharedState& state) const {
    const std::uint64_t sequence = sequence_ + 1;
    const std::string slot = slotOf(sequence, encodeState(state));
    if (secondSlot_ == 0) {
        const std::size_t longestGrowth = state.drives.size() * (kMaxDirectoryPath + 1);
        secondSlot_ = (slot.size() + 2 * longestGrowth + kSlotAlignment) / kSlotAlignment * kSlotAlignment;
    }
    if (slot.size() > secondSlot_) return DosError::insufficientMemory;
    const UniqueFd fd(::open(path_.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd) return fromErrno(errno, HostOperation::write);
    const off_t offset = slotOffsetOf(sequence, secondSlot_);
    std::string_view rest = slot;
    while (!rest.empty()) {
        const ssize_t written = ::pwrite(fd.get(), rest.data(), rest.size(), offset + static_cast<off_t>(slot.size() - rest.size()));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return fromErrno(written < 0 ? errno : ENOSPC, HostOperation::write);
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    sequence_ = sequence;
    return DosError::none;
}

std::optional<std::string> readPrivateFile(const fs::path& path) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd.get(), buffer, sizeof buffer)) != 0) {
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

DosError replacePrivateFile(const fs::path& path, std::string_view text) {
    std::string temporary = path.native() + ".XXXXXX";
    UniqueFd fd(mkstemp(temporary.data()));
    if (!fd) return fromErrno(errno, HostOperation::create);
    const bool written = writeAll(fd.get(), text);
    const int writeErrno = errno;
    if (!fd.close() || !written) {
        unlink(temporary.c_str());
        return fromErrno(written ? errno : writeErrno, HostOperation::write);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        unlink(temporary.c_str());
        return fromErrno(renameErrno, HostOperation::write);
    }
    return DosError::none;
}

void StateFile::remove() const { unlink(path_.c_str()); }

namespace {

// The process that made the record named `name` ("kavren-dos-PID-XXXXXX",
// with ".YYYYYY" for a temporary), or nothing for a name of another kind.
std::optional<pid_t> makerOf(std::string_view name) {
    if (!name.starts_with(kRecordPrefix)) return std::nullopt;
    name.remove_prefix(kRecordPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end == name.data() || *end != '-' || pid <= 0) return std::nullopt;
    return pid;
}

// A process that exists, even one this user may not signal.
bool isAlive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// What a record's home is to this run's: the same directory (by device and
// inode, however its path is spelt), gone, or another.
enum class HomeMatch { same, gone, other };

HomeMatch matchOf(const fs::path& recorded, const struct stat& ours) {
    struct stat info {};
    // Only these two errors show that the home is gone. Another failure, such as denied access,
    // counts as another home, so that the record stays.
    if (::stat(recorded.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? HomeMatch::gone : HomeMatch::other;
    return info.st_dev == ours.st_dev && info.st_ino == ours.st_ino ? HomeMatch::same : HomeMatch::other;
}

}  // namespace

std::vector<fs::path> removeRecordsOfKilledRuns(const fs::path& home) {
    std::vector<fs::path> removed;
    struct stat ours {};
    if (::stat(home.c_str(), &ours) != 0) return removed;
    std::vector<fs::path> temporaries;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(temporaryDirectory(), error)) {
        const std::string name = entry.path().filename().string();
        const std::optional<pid_t> maker = makerOf(name);
        if (!maker || isAlive(*maker)) continue;
        if (name.find('.') != std::string::npos) {
            temporaries.push_back(entry.path());  // decided once the records are done
            continue;
        }
        const std::optional<SharedState> state = StateFile(entry.path()).read();
        // No run can use a record of a killed run whose home went (tests and
        // packaging checks make homes that go): left, it would be read again
        // at the start of every later run.
        if (state && matchOf(state->home, ours) != HomeMatch::other && unlink(entry.path().c_str()) == 0)
            removed.push_back(entry.path());
    }
    // A temporary outlives its record only when a killed process was writing it.
    for (const fs::path& temporary : temporaries) {
        const fs::path record = temporary.parent_path() / temporary.stem();
        if (!fs::exists(record, error)) unlink(temporary.c_str());
    }
    return removed;
}

}  // namespace dos::detail
