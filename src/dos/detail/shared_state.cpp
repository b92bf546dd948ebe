#include "shared_state.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "dos/unique_fd.h"

namespace dos::detail {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "kavren-dos-state 3";
constexpr std::size_t kDriveFields = 4;  // letter, host root, current directory, kind
constexpr std::string_view kRecordPrefix = "kavren-dos-";

bool isDriveLetter(std::string_view field) { return field.size() == 1 && field[0] >= 'A' && field[0] <= 'Z'; }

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
    if (fields.size() < 3 || fields[0] != kMagic || !isDriveLetter(fields[2]) || (fields.size() - 3) % kDriveFields != 0) {
        return std::nullopt;
    }
    SharedState state;
    state.home = fs::path(std::string(fields[1]));
    state.currentDrive = fields[2][0];
    for (std::size_t i = 3; i < fields.size(); i += kDriveFields) {
        const std::string_view kind = fields[i + 3];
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
    const std::optional<std::string> text = readPrivateFile(path_);
    if (!text) return std::nullopt;
    return decodeState(*text);
}

DosError StateFile::write(const SharedState& state) const { return replacePrivateFile(path_, encodeState(state)); }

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
