#include "dos/session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "detail/image_volume.h"
#include "detail/path_resolver.h"
#include "detail/session_access.h"
#include "detail/session_state.h"
#include "dos/ascii_case.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStateVariable = "KAVREN_DOS_STATE";


// "C:\DOS": a drive letter, a colon and a backslash.
bool isDosPath(std::string_view value) {
    return value.size() >= 3 && isAsciiLetter(value[0]) && value[1] == ':' && value[2] == '\\';
}

// "C:\DOS;D:\BIN": every entry a DOS path (empty entries are allowed).
bool isDosPathList(std::string_view value) {
    bool any = false;
    while (!value.empty()) {
        const std::size_t end = value.find(';');
        const std::string_view entry = value.substr(0, end);
        if (!entry.empty() && !isDosPath(entry)) return false;
        any = any || !entry.empty();
        value.remove_prefix(end == std::string_view::npos ? value.size() : end + 1);
    }
    // Nothing but semicolons, or no text at all, is no list, so PATH is then replaced.
    return any;
}

// Checks the form of the values, not whether the paths exist. A host PATH such as "/usr/bin:/bin"
// fails the test and is replaced, while a DOS value inherited from the parent process is kept.
void setDosEnvironment() {
    const char* comspec = std::getenv("COMSPEC");
    if (comspec == nullptr || !isDosPath(comspec)) setenv("COMSPEC", "C:\\COMMAND.COM", 1);
    const char* path = std::getenv("PATH");
    if (path == nullptr || !isDosPathList(path)) setenv("PATH", "C:\\DOS", 1);
}

// Home drives come first and an extra drive with the same letter takes the place of the earlier
// one, so a letter given twice in `extraDrives` ends with the last mapping. Drives begin at their
// root directory.
std::vector<detail::DriveState> driveTable(const std::vector<DriveMapping>& homeDrives,
                                           const std::vector<DriveMapping>& extraDrives) {
    std::vector<detail::DriveState> drives;
    for (const DriveMapping& drive : homeDrives) drives.push_back({drive.letter, drive.hostRoot, "\\", drive.kind});
    for (const DriveMapping& extra : extraDrives) {
        const char letter = toUpperAscii(extra.letter);
        std::error_code error;
        const fs::path root = fs::canonical(extra.hostRoot, error);
        const bool directory = !error && fs::is_directory(root, error);
        if (!isAsciiLetter(letter) || error || (!directory && !fs::is_regular_file(root, error))) {
            throw std::runtime_error("cannot map drive " + std::string(1, letter) + ": to " + extra.hostRoot.string() +
                                     ": no such directory or image file");
        }
        std::erase_if(drives, [&](const detail::DriveState& drive) { return drive.letter == letter; });
        drives.push_back({letter, root, "\\", directory ? DriveKind::directory : DriveKind::image});
    }
    // An image drive must hold a volume the layer can show: said now, once, rather than by every call.
    for (const detail::DriveState& drive : drives) {
        if (drive.kind != DriveKind::image) continue;
        if (const std::optional<std::string> problem = detail::imageProblem(drive.hostRoot)) {
            throw std::runtime_error("cannot map drive " + std::string(1, drive.letter) + ": to " + drive.hostRoot.string() +
                                     ": " + *problem);
        }
    }
    // The order matters when there is no C: a run with no better starting place then begins on the
    // front drive, the one with the lowest letter.
    std::sort(drives.begin(), drives.end(),
              [](const detail::DriveState& a, const detail::DriveState& b) { return a.letter < b.letter; });
    return drives;
}

// A run begins where its first program was started: the host working
// directory seen through the drive table, else C:\.
void placeAtHostDirectory(detail::SharedState& shared, const detail::Drives& drives) {
    std::error_code error;
    const fs::path cwd = fs::current_path(error);
    if (!error) {
        if (const auto place = detail::locateHostDirectory(shared, drives, cwd)) {
            shared.currentDrive = place->drive;
            shared.drive(place->drive)->directory = place->directoryText();
            return;
        }
    }
    shared.currentDrive = shared.drive('C') != nullptr ? 'C' : shared.drives.front().letter;
}

// The same drives over the same storage (their current directories aside).
bool sameStorage(const std::vector<detail::DriveState>& a, const std::vector<detail::DriveState>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const detail::DriveState& x, const detail::DriveState& y) {
        return x.letter == y.letter && x.hostRoot == y.hostRoot && x.kind == y.kind;
    });
}

// A private copy of each image drive's image, which the drive then shows.
std::vector<std::unique_ptr<detail::PrivateImage>> copyImages(detail::SharedState& shared) {
    std::vector<std::unique_ptr<detail::PrivateImage>> copies;
    for (detail::DriveState& drive : shared.drives) {
        if (drive.kind != DriveKind::image) continue;
        if (::access(drive.hostRoot.c_str(), W_OK) != 0) continue;  // an image that cannot change needs no copy
        copies.push_back(std::make_unique<detail::PrivateImage>(drive.hostRoot));
        // The drive now points at the copy, so the state record written afterwards leads joining
        // programs to the copy too.
        drive.hostRoot = copies.back()->copy();
    }
    return copies;
}

}  // namespace

Session::State* Session::latestState_ = nullptr;

// A session of the run whose record `state` was just read from takes what
// the starter's session, the same run over the same drives, holds of the
// directories that a child may not have changed unseen (keepSettled()): the
// walk to its working directory then looks at no directory on the way again.
void Session::takeWhatTheStarterKnew(State& state) {
    const State* starter = latestState_;
    if (starter == nullptr || starter->file.path() != state.file.path()) return;
    if (!sameStorage(starter->shared.drives, state.shared.drives)) return;
    state.drives->cache() = starter->drives->cache();
    state.drives->cache().keepSettled();
}

bool Session::runNamedInEnvironment() {
    const char* name = std::getenv(kStateVariable);
    return name != nullptr && name[0] != '\0';
}

Session::Session(const std::vector<DriveMapping>& extraDrives, ImageChanges imageChanges, StateRecord record) {
    if (const char* name = std::getenv(kStateVariable); name != nullptr && name[0] != '\0') {
        detail::StateFile file{fs::path(name)};
        if (auto shared = file.read()) {
            state_ = std::make_unique<State>(std::move(file), std::move(*shared), 0);
            takeWhatTheStarterKnew(*state_);
            latestState_ = state_.get();
            return;
        }
        // A record that is gone or damaged belongs to no live run: begin a new one.
    }

    const DosHome home = DosHome::prepare(DosHome::defaultLocation(), programDirectory());
    const DosHome::DriveLinks links = home.driveLinks();
    detail::SharedState shared;
    shared.home = home.location();
    shared.drives = driveTable(links.drives, extraDrives);
    if (shared.drives.empty()) {
        throw std::runtime_error("no DOS drives: " + (home.location() / "dosdevices").string() + " maps none");
    }
    const detail::Drives placing(shared);
    placeAtHostDirectory(shared, placing);
    std::vector<std::unique_ptr<detail::PrivateImage>> privateImages;
    if (imageChanges == ImageChanges::atRunEnd) privateImages = copyImages(shared);

    state_ = std::make_unique<State>(detail::StateFile(fs::path()), std::move(shared), getpid());
    if (record == StateRecord::atOnce) makeRecord();
    setDosEnvironment();
    state_->privateImages = std::move(privateImages);
    // The names read on the way to the working directory serve the run's
    // first calls too (a host path on the command line lies there), unless an
    // image drive now shows its private copy.
    if (state_->privateImages.empty()) state_->drives->cache() = std::move(placing.cache());
    beganRun_ = true;
    latestState_ = state_.get();
    for (const BrokenDriveLink& link : links.broken) {
        const auto replaced = [&](const DriveMapping& extra) { return toUpperAscii(extra.letter) == link.letter; };
        if (std::none_of(extraDrives.begin(), extraDrives.end(), replaced)) brokenDriveLinks_.push_back(link);
    }
}

std::vector<std::string> Session::keepImageChanges() {
    std::string failures;
    std::vector<std::string> keptBeside;
    for (const auto& image : state_->privateImages) {
        try {
            if (std::optional<std::string> beside = image->keep()) keptBeside.push_back(std::move(*beside));
        } catch (const std::runtime_error& error) {
            failures += failures.empty() ? error.what() : std::string("; ") + error.what();
        }
    }
    state_->privateImages.clear();
    if (!failures.empty()) throw std::runtime_error(failures);
    return keptBeside;
}

Session::~Session() {
    if (latestState_ == state_.get()) latestState_ = nullptr;
    // A forked child that did not exec shares the object but not the ownership:
    // the private copies of the images are not its to remove.
    if (!beganRun_ || getpid() != state_->creator) {
        for (auto& image : state_->privateImages) (void)image.release();
        return;
    }
    if (state_->file.path().empty()) return;
    state_->file.remove();
    if (const char* name = std::getenv(kStateVariable); name != nullptr && state_->file.path() == name) {
        unsetenv(kStateVariable);
    }
}

// A program that starts none and leaves no note (an archiver called from a
// host shell) never writes the run's state: nobody else could read it.
DosError Session::shareState() const {
    try {
        makeRecord();
    } catch (const std::runtime_error&) {
        return DosError::cannotMake;
    }
    return DosError::none;
}

void Session::makeRecord() const {
    if (!state_->file.path().empty()) return;
    detail::StateFile file = detail::StateFile::create();
    if (const DosError error = file.write(state_->shared); error != DosError::none) {
        file.remove();
        throw std::runtime_error("cannot write the DOS state file " + file.path().string() + ": " + describe(error));
    }
    setenv(kStateVariable, file.path().c_str(), 1);
    state_->file = std::move(file);
}

DosError Session::writeState() const {
    return state_->file.path().empty() ? DosError::none : state_->file.write(state_->shared);
}

char Session::currentDrive() const { return state_->shared.currentDrive; }

bool Session::driveExists(char drive) const { return state_->shared.drive(toUpperAscii(drive)) != nullptr; }

std::string Session::currentDirectory(char drive) const {
    const char letter = toUpperAscii(drive);
    const detail::DriveState* entry = state_->shared.drive(letter);
    return entry == nullptr ? std::string() : std::string(1, letter) + ":" + entry->directory;
}

std::string Session::hostFolderText(std::string_view directory) const {
    auto place = state_->resolver().locate(directory);
    if (!place || !place.value.resolved.isDirectory || place.value.storage == nullptr) return {};
    return place.value.storage->hostPath(place.value.stored).value_or(fs::path()).string();
}

DosError Session::setCurrentDrive(char drive) {
    reload();
    const char letter = toUpperAscii(drive);
    if (state_->shared.drive(letter) == nullptr) return DosError::invalidDrive;
    if (state_->shared.currentDrive == letter) return DosError::none;  // a write costs a create and a rename
    state_->shared.currentDrive = letter;
    return writeState();
}

DosError Session::changeDirectory(std::string_view path) {
    reload();
    auto target = resolve(path);
    if (!target) return target.error == DosError::fileNotFound ? DosError::pathNotFound : target.error;
    if (!target.value.exists || !target.value.isDirectory || !target.value.deviceName.empty()) {
        return DosError::pathNotFound;
    }
    const std::string directory = target.value.dosPath.substr(2);
    if (directory.size() - 1 > detail::kMaxDirectoryPath) return DosError::pathNotFound;
    std::string& current = state_->shared.drive(target.value.drive)->directory;
    if (current == directory) return DosError::none;
    current = directory;
    return writeState();
}

namespace detail {

// For an image drive this is the image file, or its private copy after copyImages, not a
// directory.
fs::path SessionAccess::driveRoot(const Session& session, char drive) {
    const DriveState* entry = session.state_->shared.drive(toUpperAscii(drive));
    return entry == nullptr ? fs::path() : entry->hostRoot;
}

fs::path SessionAccess::stateFile(const Session& session) {
    (void)session.shareState();  // a record that cannot be made leaves an empty path: no note can be kept
    return session.state_->file.path();
}

}  // namespace detail

void Session::reload() {
    // Without a record no other program has seen the state, let alone changed it.
    const std::vector<detail::DriveState> drivesBefore = state_->shared.drives;
    if (!state_->file.path().empty()) {
        if (auto shared = state_->file.read()) state_->shared = std::move(*shared);
    }
    state_->drives->follow(state_->shared);  // a drive substituted meanwhile
    if (sameStorage(drivesBefore, state_->shared.drives)) {
        state_->drives->cache().keepSettled();
    } else {
        state_->drives->cache().clear();
    }
}

DosError Session::substituteDrive(char drive, std::string_view hostRoot) {
    reload();
    const char letter = toUpperAscii(drive);
    std::vector<detail::DriveState>& drives = state_->shared.drives;
    const bool exists = state_->shared.drive(letter) != nullptr;
    if (!isAsciiLetter(letter) || exists == !hostRoot.empty()) return DosError::invalidDrive;
    if (hostRoot.empty()) {
        if (state_->shared.currentDrive == letter) return DosError::invalidDrive;
        std::erase_if(drives, [&](const detail::DriveState& entry) { return entry.letter == letter; });
    } else {
        std::error_code error;
        const fs::path root = fs::canonical(fs::path(std::string(hostRoot)), error);
        const bool directory = !error && fs::is_directory(root, error);
        if (error || (!directory && !fs::is_regular_file(root, error))) return DosError::pathNotFound;
        if (!directory && detail::imageProblem(root)) return DosError::unknownMedia;
        drives.push_back({letter, root, "\\", directory ? DriveKind::directory : DriveKind::image});
        std::sort(drives.begin(), drives.end(),
                  [](const detail::DriveState& a, const detail::DriveState& b) { return a.letter < b.letter; });
    }
    state_->drives->follow(state_->shared);
    state_->drives->cache().clear();
    return writeState();
}

std::vector<std::string> Session::leaveImagesAsTheyWere() {
    std::vector<std::string> left;
    for (const auto& image : state_->privateImages)
        if (image->changed()) left.push_back(image->image().string());
    state_->privateImages.clear();
    return left;
}

}  // namespace dos
