// DEL / ERASE, REN / RENAME and TYPE: the commands a user at the prompt
// expects for single files and wildcard sets.

#include <cstdint>
#include <vector>

#include "shell/command_line.h"
#include "dos/ascii_case.h"
#include "dos/dos_path_text.h"
#include "shell/internal_commands.h"
#include "shell/line_input.h"
#include "shell/messages.h"
#include "shell/name_template.h"

namespace shell {

namespace {

constexpr char endOfText = '\x1a';  // TYPE stops at Ctrl-Z, as DOS does
constexpr std::size_t typeBufferSize = 1 << 16;

std::vector<dos::DirectoryEntry> findFiles(const dos::Session& session, const std::string& pattern) {
    dos::Result<std::vector<dos::DirectoryEntry>> found = session.find(pattern, false);
    return found ? std::move(found.value) : std::vector<dos::DirectoryEntry>{};
}

// Asks until the answer starts with Y or N; end of input counts as N.
bool confirmDeleteAll(CommandContext& context) {
    while (true) {
        context.console.out.write(message::areYouSure);
        std::optional<std::string> answer = readLine(context.inputFd);
        if (!answer) {
            context.console.out.line();
            return false;
        }
        char first = answer->empty() ? '\0' : dos::toLowerAscii((*answer)[0]);
        if (first == 'y') return true;
        if (first == 'n') return false;
    }
}

}  // namespace

// DEL with a directory deletes every file in it; every name ("*.*") is asked
// about first. Directories are never deleted.
int runDelete(CommandContext& context, std::string_view tail) {
    CommandArguments arguments = classifyArguments(tail);
    if (!requirePaths(context, arguments.paths, 1)) return commandFailed;
    std::string pattern = arguments.paths.front();
    dos::Result<dos::ResolvedPath> whole = context.session.resolve(dos::asDirectory(pattern));
    if (!dos::hasWildcards(pattern) && whole && whole.value.exists && whole.value.isDirectory) {
        pattern = dos::joinPath(pattern, "*.*");
    }
    dos::PathParts parts = dos::splitLastElement(pattern);
    if (matchesEveryName(parts.last) && !confirmDeleteAll(context)) return commandSucceeded;

    std::vector<dos::DirectoryEntry> files = findFiles(context.session, pattern);
    if (files.empty()) {
        context.console.err.line(message::fileNotFound);
        return commandFailed;
    }
    int status = commandSucceeded;
    for (const dos::DirectoryEntry& file : files) {
        dos::DosError error = context.session.deleteFile(parts.directory + file.dosName);
        if (error == dos::DosError::none) continue;
        context.console.err.line(error == dos::DosError::accessDenied ? message::accessDenied : dos::describe(error));
        status = commandFailed;
    }
    return status;
}

// REN OLD NEW renames in OLD's directory; NEW is a name or a template.
int runRename(CommandContext& context, std::string_view tail) {
    CommandArguments arguments = classifyArguments(tail);
    if (!requirePaths(context, arguments.paths, 2)) return commandFailed;
    const std::string& from = arguments.paths[0];
    const std::string& to = arguments.paths[1];
    std::vector<dos::DirectoryEntry> files = findFiles(context.session, from);
    bool targetIsName = dos::splitLastElement(to).directory.empty();
    if (files.empty() || !targetIsName) {
        context.console.err.line(message::duplicateOrNotFound);
        return commandFailed;
    }
    std::string directory = dos::splitLastElement(from).directory;
    int status = commandSucceeded;
    for (const dos::DirectoryEntry& file : files) {
        std::string newName = applyNameTemplate(file.dosName, to);
        if (context.session.renameFile(directory + file.dosName, directory + newName) != dos::DosError::none) {
            context.console.err.line(message::duplicateOrNotFound);
            status = commandFailed;
        }
    }
    return status;
}

// TYPE writes a file to standard output up to its first Ctrl-Z, with bare
// line feeds written as CR LF.
int runType(CommandContext& context, std::string_view tail) {
    CommandArguments arguments = classifyArguments(tail);
    if (!requirePaths(context, arguments.paths, 1)) return commandFailed;
    const std::string& name = arguments.paths.front();
    dos::Result<dos::File> input = dos::hasWildcards(name) ? dos::Result<dos::File>(dos::DosError::fileNotFound)
                                                      : context.session.open(name, dos::OpenMode::read);
    if (!input) {
        context.console.err.line(message::fileNotFound);
        return commandFailed;
    }
    std::vector<std::uint8_t> buffer(typeBufferSize);
    while (true) {
        dos::Result<std::size_t> count = input.value.read(buffer);
        if (!count) return commandFailed;
        if (count.value == 0) break;
        std::string_view text(reinterpret_cast<const char*>(buffer.data()), count.value);
        std::size_t end = text.find(endOfText);
        context.console.out.write(text.substr(0, end));
        if (end != std::string_view::npos) break;
    }
    return commandSucceeded;
}

}  // namespace shell
