/*
 * Sorts the DIRs of a batch into directories to convert, places passed over and texts that name
 * nothing usable. Walk takes each DIR in turn as a DOS path, a diskette image or a host directory,
 * and adds to one shared result. The identities it has seen stay with it across all DIRs, so a
 * directory reached from two of them is listed once. Links to directories are set aside and judged
 * after the last DIR, when it is known which directories were walked. Archives are picked by the
 * same selection over DOS name columns everywhere, whether they are to be converted or just
 * counted.
 */
#include "batch/batch_directories.h"

#include <optional>
#include <set>

#include "conversion/archive_selector.h"
#include "conversion/target_prompt.h"
#include "dos/ascii_case.h"
#include "dos/disk_image.h"
#include "dos/dos_name.h"
#include "dos/dos_path_text.h"
#include "dos/host_folder.h"

namespace batch {

namespace {

// Counted without the drive and root: with "X:\" in front, a text of up to 66 characters passes
// and one of 67 is refused.
constexpr std::size_t kLongestDosDirectory = 63;

// The letter and colon alone decide, before the host is asked: a host directory really named "a:"
// has to be given as "./a:".
bool isDosPathText(const std::string& text) { return text.size() >= 2 && dos::isAsciiLetter(text[0]) && text[1] == ':'; }

// "A:\" is the target "A:": the run adds the backslash itself.
std::string asTarget(std::string dosPath) {
    // Three characters ending in a backslash can be nothing but a root here; "A:\ARCS" stays
    // whole.
    if (dosPath.size() == 3 && dosPath[2] == '\\') dosPath.pop_back();
    return dosPath;
}

// The base names of the archives among a directory's entries as DIR lists
// them (hidden ones left out), as the run selects them.
std::vector<std::string> baseNamesAmong(const std::vector<dos::DirectoryEntry>& entries) {
    std::vector<std::string> lines;
    // One line per entry in the order given, so the selection sees what DIR would show.
    for (const dos::DirectoryEntry& entry : entries) lines.push_back(dos::nameColumns(entry.dosName));
    return conversion::archivesAmong(lines);
}

// Those archives with their host names, and the host names of their DWCs.
std::vector<SelectedArchive> selectedAmong(const std::vector<dos::DirectoryEntry>& entries, const BatchDirectory& directory,
                                           const dos::HostFolder* folder) {
    // `folder` is null for a directory inside an image, where the DWC keeps its DOS name.
    std::vector<SelectedArchive> selected;
    for (const std::string& baseName : baseNamesAmong(entries)) {
        SelectedArchive archive{baseName, {}};
        archive.record.status = ArchiveStatus::notStarted;
        // An empty name leaves the place with its separator at the end, which arcPath() and
        // dwcPath() rely on: "bbs" gives "bbs/", "disks/one.img" gives "disks/one.img::".
        archive.record.directory = placeIn(directory, "");
        archive.record.arcName = baseName + ".ARC";
        // arcName holds the DOS name as the key of this search and takes the host name at the
        // match. Without a match it stays the DOS name, with a size of 0.
        for (const dos::DirectoryEntry& entry : entries) {
            if (entry.dosName != archive.record.arcName) continue;
            archive.record.arcName = entry.longName;
            archive.record.arcBytes = entry.size;
        }
        archive.record.dwcName = folder ? dos::hostNameIn(*folder, baseName + ".DWC") : baseName + ".DWC";
        selected.push_back(std::move(archive));
    }
    return selected;
}

// What this leaves out as hidden, isHiddenArchive picks up, so a count made from both takes no
// archive twice.
std::vector<dos::DirectoryEntry> listed(const dos::HostFolder& folder) {
    std::vector<dos::DirectoryEntry> entries;
    for (const dos::HostFolderEntry& found : folder.entries)
        if (!found.entry.hidden) entries.push_back(found.entry);
    return entries;
}

// The same archive test as for listed files, put to the DOS name of the hidden one; a hidden
// directory named like an archive does not pass.
bool isHiddenArchive(const dos::HostFolderEntry& found) {
    return found.entry.hidden && !found.entry.isDirectory && conversion::isArchiveEntry(dos::nameColumns(found.entry.dosName));
}

// The names diskette images go by.
bool looksLikeDiskImage(const std::string& hostName) {
    // The last dot counts: "games.old.img" has the extension IMG, and a name without a dot is no
    // image. This is just a first sieve by name; diskImage() then looks at the file itself.
    const std::size_t dot = hostName.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = dos::toUpperAscii(hostName.substr(dot + 1));
    return extension == "IMG" || extension == "IMA" || extension == "DSK" || extension == "VFD" || extension == "FLP";
}

std::string archivesHeld(std::size_t count) { return std::to_string(count) + " ARC archive(s)"; }

// Call directory() for each DIR first and links() once after them, since links() needs the full
// set of walked directories.
class Walk {
public:
    Walk(const dos::Session& session, bool recursive, BatchDirectories& found)
        : session_(session), recursive_(recursive), found_(found) {}

    // The order of the tests matters: a DOS path is not tried as a host path, and a text becomes a
    // host directory when diskImageAt returns nothing for it. A DIR that fails goes to `unusable`,
    // and the walk goes on with the next.
    void directory(const std::string& given) {
        if (isDosPathText(given)) return dosDirectory(given);
        if (std::optional<dos::DiskImageFile> image = dos::diskImageAt(given)) {
            if (image->problem) return unusable(given, "neither a directory nor a diskette image: " + *image->problem);
            return imageDirectory(withoutTrailingSlashes(given), *image);
        }
        const std::string shown = withoutTrailingSlashes(given);
        const dos::HostFolder folder = dos::readHostFolder(shown);
        if (!folder.isFolder) return unusable(given, "no such directory or diskette image");
        hostDirectory(shown, shown, folder, shown, "");
    }

    // After every DIR: each link to a directory, by what lies behind it.
    void links() {
        for (const auto& [shown, path] : links_) {
            const dos::HostFolder behind = dos::readHostFolder(path);
            if (behind.identity && seen_.count(*behind.identity)) {
                note(shown, "a symbolic link to a directory, not followed (that directory is walked where it lies)");
                continue;
            }
            // Zero has three causes here: nothing found, a directory that cannot be read, or one
            // already counted, as when a second link leads to the same place. Each ends as a note,
            // so no archive is counted twice.
            const std::size_t archives = behind.problem ? 0 : archivesBelow(path, behind);
            if (archives == 0) {
                note(shown, "a symbolic link to a directory, not followed");
                continue;
            }
            passOver(shown, "a symbolic link to a directory, not followed; what it leads to holds " + archivesHeld(archives), archives);
        }
    }

private:
    void unusable(const std::string& given, const std::string& why) { found_.unusable.push_back({given, why}); }
    // Counts against the batch even with 0 archives, as for a directory that cannot be read: what
    // it holds is unknown.
    void passOver(const std::string& shown, const std::string& reason, std::size_t archives) {
        found_.passedOver.push_back({shown, reason, archives, true});
    }
    void note(const std::string& shown, const std::string& reason) { found_.passedOver.push_back({shown, reason, 0, false}); }

    // Asking also marks: the second call with one identity returns false. A directory without an
    // identity cannot be recognised again and passes each time.
    bool firstTime(const std::optional<dos::FileIdentity>& identity) { return !identity || seen_.insert(*identity).second; }

    void dosDirectory(const std::string& given) {
        std::string text = given;
        if (text.size() > 3 && text.back() == '\\') text.pop_back();  // "A:\ARCS\" names A:\ARCS
        if (!conversion::isPlainDosPath(text)) return unusable(given, "not a plain DOS path - no blanks , ; = + * ? or devices");
        // DOS keeps 63 characters of a directory's path after "X:\": a longer one is reached by its host path.
        if (text.size() > 3 + kLongestDosDirectory)
            return unusable(given, "a DOS path longer than DOS allows - give the host path of that directory");
        // A path that resolves can still name a missing entry, a file or a device, so all three
        // are refused here along with a failed lookup.
        const dos::Result<dos::ResolvedPath> place = session_.resolve(text);
        if (!place || !place.value.exists || !place.value.isDirectory || !place.value.deviceName.empty())
            return unusable(given, place.error == dos::DosError::invalidDrive ? "no such drive" : "no such directory");
        // With a host folder behind it, the DOS path is dropped: the walk goes on by host path,
        // names the directory by it and can go below it with -r.
        const std::string hostFolder = session_.hostFolderText(place.value.dosPath);
        if (!hostFolder.empty()) return hostDirectory(hostFolder, hostFolder, dos::readHostFolder(hostFolder), hostFolder, "");
        // Inside an image drive of the batch: converted as it lies, at that directory alone.
        if (!firstTime(place.value.identity)) return;
        // dosTarget is what marks this kind of directory for placeIn, and hostPath and image must
        // stay empty. The target loses a root's backslash, while the shown name keeps it.
        BatchDirectory directory{place.value.dosPath, {}, asTarget(place.value.dosPath), {}, {}, place.value.dosPath, {}, {}};
        const dos::Result<std::vector<dos::DirectoryEntry>> entries = session_.find(dos::joinPath(place.value.dosPath, "*.*"), true);
        if (entries) directory.archives = selectedAmong(entries.value, directory, nullptr);
        if (!directory.archives.empty()) found_.directories.push_back(std::move(directory));
    }

    void imageDirectory(const std::string& shown, const dos::DiskImageFile& image) {
        // The image path is set before the archives are selected, because placeIn looks at it to
        // put "::" into their directory names.
        BatchDirectory directory{shown, {}, {}, image.path, {}, shown, {}, {}};
        const dos::Result<std::vector<dos::DirectoryEntry>> entries = dos::rootEntriesOfImage(image);
        if (!entries) return passOver(shown, "a diskette image that cannot be read: " + dos::describe(entries.error), 0);
        directory.archives = selectedAmong(entries.value, directory, nullptr);
        // An image without archives is still its own job: the user named it.
        found_.directories.push_back(std::move(directory));
    }

    // `given` is the DIR it was reached from, `relative` its path below that.
    void hostDirectory(const std::string& shown, const std::string& path, const dos::HostFolder& folder, const std::string& given,
                       const std::string& relative) {
        // Tested before firstTime, so an unreadable directory is not marked as walked.
        if (folder.problem) return passOver(shown, "cannot be read: " + *folder.problem, 0);
        // Marked before going below, so a directory met again further down or from a later DIR
        // ends here.
        if (!firstTime(folder.identity)) return;
        if (folder.identity) found_.walked.insert(*folder.identity);
        BatchDirectory directory{shown, path, {}, {}, {}, given, relative, {}};
        directory.archives = selectedAmong(listed(folder), directory, &folder);
        // Added before the descent, which puts a directory ahead of what it holds. It is copied,
        // not moved, because placeIn still reads it below.
        if (!directory.archives.empty()) found_.directories.push_back(directory);
        for (const dos::HostFolderEntry& found : folder.entries)
            if (isHiddenArchive(found))
                passOver(placeIn(directory, found.entry.longName), "a hidden file (its name begins with a dot), which DOS does not list", 1);
        // Hidden archives are named above this line, so that happens without -r too.
        if (!recursive_) return;
        for (const dos::HostFolderEntry& found : folder.entries) {
            const std::string name = found.entry.longName;
            const std::string below = hostPathIn(path, name);
            const std::string belowShown = placeIn(directory, name);
            if (!found.entry.isDirectory) {
                if (looksLikeDiskImage(name)) diskImage(belowShown, below);
            } else if (found.linkToDirectory) {
                // Links are tested before hidden names, so a hidden link to a directory is kept
                // for links() as well and is not counted here.
                links_.push_back({belowShown, below});
            } else if (found.entry.hidden) {
                // A hidden directory without archives is not mentioned at all.
                if (const std::size_t archives = archivesBelow(below, dos::readHostFolder(below)))
                    passOver(belowShown, "a hidden directory (its name begins with a dot), which DOS does not list; it holds " +
                                             archivesHeld(archives), archives);
            } else {
                // `given` stays the same all the way down while `relative` grows: "1991" at the
                // first level, "1991/old" at the second.
                hostDirectory(belowShown, below, dos::readHostFolder(below), given, relative.empty() ? name : relative + "/" + name);
            }
        }
    }

    // An image met in the tree is not opened for a conversion: only what its root holds is read.
    void diskImage(const std::string& shown, const std::string& path) {
        const std::optional<dos::DiskImageFile> image = dos::diskImageAt(path);
        if (!image || image->problem) return;  // named like an image, but none
        const dos::Result<std::vector<dos::DirectoryEntry>> entries = dos::rootEntriesOfImage(*image);
        if (!entries) return passOver(shown, "a diskette image that cannot be read: " + dos::describe(entries.error), 0);
        // The names are enough for a count; no records are made, since nothing here will be
        // converted.
        const std::size_t archives = baseNamesAmong(entries.value).size();
        if (archives == 0) return note(shown, "a diskette image, not opened by -r (no ARC archive at its root)");
        passOver(shown, "a diskette image, not opened by -r: give it as a DIR to convert its " + archivesHeld(archives), archives);
    }

    // How many ARC archives a directory and the directories below it hold
    // (hidden ones too, links not followed): what a place not converted takes
    // along. A directory the walk reached, or one counted already, is counted where it lies.
    std::size_t archivesBelow(const std::string& path, const dos::HostFolder& folder) {
        // seen_ is asked first, so a walked directory is not entered in counted_. The insert both
        // tests and marks, which makes a second count of the same directory 0.
        if (folder.problem || (folder.identity && (seen_.count(*folder.identity) || !counted_.insert(*folder.identity).second)))
            return 0;
        // Two listed archives, one hidden one and a subdirectory with three give 2 + 1 + 3 = 6.
        // Hidden subdirectories are gone into as well; diskette images are not opened.
        std::size_t archives = baseNamesAmong(listed(folder)).size();
        for (const dos::HostFolderEntry& found : folder.entries) {
            if (isHiddenArchive(found)) ++archives;
            if (found.entry.isDirectory && !found.linkToDirectory) {
                const std::string below = hostPathIn(path, found.entry.longName);
                archives += archivesBelow(below, dos::readHostFolder(below));
            }
        }
        return archives;
    }

    // The session and the result are held by reference and must outlive the walk.
    const dos::Session& session_;
    bool recursive_;
    BatchDirectories& found_;
    // Takes in directories inside image drives too, while found_.walked gets host directories
    // alone.
    std::set<dos::FileIdentity> seen_;     // the directories walked
    std::set<dos::FileIdentity> counted_;  // the directories whose archives a place passed over counts
    std::vector<std::pair<std::string, std::string>> links_;  // how each is named, its host path
};

}  // namespace

BatchDirectories findBatchDirectories(const dos::Session& session, const std::vector<std::string>& given, bool recursive) {
    BatchDirectories found;
    Walk walk(session, recursive, found);
    for (const std::string& text : given) walk.directory(text);
    // Must follow the loop: a link in the first DIR may lead to the second, and would be counted
    // as unconverted if judged earlier.
    walk.links();
    return found;
}

// The target comes without a closing backslash, as asTarget leaves it: "A:" searches "A:\*.*".
std::vector<std::string> archivesIn(const dos::Session& session, const std::string& target) {
    const dos::Result<std::vector<dos::DirectoryEntry>> entries = session.find(target + "\\*.*", true);
    return entries ? baseNamesAmong(entries.value) : std::vector<std::string>{};
}

// The first character is kept, so "/" and "///" both give "/", and an empty text stays empty.
std::string withoutTrailingSlashes(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Expects a directory without a trailing slash, "/" excepted: "bbs/" would give "bbs//sub".
std::string hostPathIn(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// The kind of place is told by which field is filled, the image first, then the DOS target; a host
// directory is what remains.
std::string placeIn(const BatchDirectory& directory, const std::string& name) {
    if (!directory.image.empty()) return directory.shown + "::" + name;
    if (!directory.dosTarget.empty()) return dos::joinPath(directory.shown, name);
    return directory.shown == "/" ? "/" + name : directory.shown + "/" + name;
}

}  // namespace batch
