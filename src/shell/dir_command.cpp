// DIR: the listing of one directory in MS-DOS 3.3's layout.

#include "shell/command_line.h"
#include "shell/dir_format.h"
#include "dos/dos_path_text.h"
#include "shell/internal_commands.h"
#include "shell/messages.h"

namespace shell {

namespace {

constexpr std::size_t namesPerWideLine = 5;

// The directory to list and the pattern to list it with.
struct ListingTarget {
    dos::ResolvedPath directory;
    std::string pattern;
    dos::DosError error = dos::DosError::none;
};

// The whole argument is tried as a directory first (DIR C:\WORK lists WORK);
// otherwise its last element is the pattern in its parent, with a missing
// extension meaning any (DIR FOO is DIR FOO.*).
ListingTarget chooseTarget(const dos::Session& session, const std::string& argument) {
    dos::Result<dos::ResolvedPath> whole = session.resolve(dos::asDirectory(argument));
    if (whole && whole.value.exists && whole.value.isDirectory) return {whole.value, "*.*"};
    if (whole.error == dos::DosError::invalidDrive) return {{}, "", whole.error};

    dos::PathParts parts = dos::splitLastElement(argument);
    std::string pattern = parts.last.empty() ? "*.*" : parts.last;
    if (pattern.find('.') == std::string::npos) pattern += ".*";
    dos::Result<dos::ResolvedPath> parent = session.resolve(dos::asDirectory(parts.directory));
    if (!parent) return {{}, "", parent.error};
    if (!parent.value.exists || !parent.value.isDirectory) return {{}, "", dos::DosError::pathNotFound};
    return {parent.value, pattern};
}

// A drive whose free space cannot be read shows none, as DOS shows a drive
// it cannot ask.
std::uint64_t freeBytesOf(const dos::Session& session, char drive) {
    dos::Result<std::uint64_t> free = session.freeSpace(drive);
    return free ? free.value : 0;
}

void printLines(DosTextWriter& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) out.line(line);
}

void printEntries(DosTextWriter& out, const std::vector<dos::DirectoryEntry>& entries, bool wide) {
    if (!wide) {
        for (const dos::DirectoryEntry& entry : entries) out.line(dirEntryLine(entry));
        return;
    }
    std::string line;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i % namesPerWideLine != 0) line += '\t';
        line += dirWideName(entries[i].dosName);
        if (i % namesPerWideLine == namesPerWideLine - 1 || i + 1 == entries.size()) {
            out.line(line);
            line.clear();
        }
    }
}

}  // namespace

int runDirectoryListing(CommandContext& context, std::string_view tail) {
    dos::Session& session = context.session;
    Console& console = context.console;
    CommandArguments arguments = classifyArguments(tail);
    bool wide = false;
    for (const std::string& option : arguments.switches) wide = wide || option == "/W";
    std::string argument = arguments.paths.empty() ? std::string() : arguments.paths.front();

    ListingTarget target = chooseTarget(session, argument);
    if (target.error == dos::DosError::invalidDrive) {
        console.err.line(message::invalidDrive);
        return commandFailed;
    }
    if (target.error != dos::DosError::none) {
        const char drive = dos::explicitDrive(argument) ? dos::explicitDrive(argument) : session.currentDrive();
        printLines(console.out, dirVolumeLines(drive, session.volumeLabel(drive)));
        console.err.line(message::invalidDirectory);
        return commandFailed;
    }

    char drive = target.directory.drive;
    printLines(console.out, dirHeader(drive, target.directory.dosPath, session.volumeLabel(drive)));
    dos::Result<std::vector<dos::DirectoryEntry>> entries =
        session.find(dos::joinPath(target.directory.dosPath, target.pattern), true);
    if (!entries || entries.value.empty()) {
        console.err.line(message::fileNotFound);
        return commandFailed;
    }
    printEntries(console.out, entries.value, wide);
    console.out.line(dirTrailer(entries.value.size(), freeBytesOf(session, drive)));
    return commandSucceeded;
}

}  // namespace shell
