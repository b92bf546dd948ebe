// COPY: one file, a wildcard set into a directory or under a name template,
// or several files joined into one ("A+B C", or a wildcard set onto a name
// that is no directory). A destination ending in a backslash is a directory
// that must exist. Every destination file but a device is staged: written
// under a hidden name in its directory and renamed over the old file only
// when complete, so a copy that fails or is interrupted leaves the old file
// as it was.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <span>
#include <vector>

#include "shell/command_line.h"
#include "shell/copy_arguments.h"
#include "shell/copy_target.h"
#include "dos/dos_path_text.h"
#include "shell/internal_commands.h"
#include "shell/messages.h"
#include "shell/name_template.h"

namespace shell {

namespace {

constexpr std::size_t copyBufferSize = 1 << 16;

// A file to copy, with the DOS path COPY shows and opens it under.
struct SourceFile {
    std::string dosPath;
    dos::DirectoryEntry entry;
};

// A source that names a directory means every file in it.
std::string expandDirectorySource(const dos::Session& session, const std::string& source) {
    if (dos::hasWildcards(source)) return source;
    dos::Result<dos::ResolvedPath> resolved = session.resolve(dos::asDirectory(source));
    if (resolved && resolved.value.exists && resolved.value.isDirectory) return dos::joinPath(source, "*.*");
    return source;
}

std::vector<SourceFile> findSources(const dos::Session& session, const std::string& source) {
    std::vector<SourceFile> files;
    dos::Result<std::vector<dos::DirectoryEntry>> found = session.find(source, false);
    if (!found) return files;
    std::string directory = dos::splitLastElement(source).directory;
    for (dos::DirectoryEntry& entry : found.value) files.push_back({directory + entry.dosName, std::move(entry)});
    return files;
}

// Copies every byte of `from` to `to`; the message of a failure, or nothing.
std::optional<std::string> copyBytes(dos::File& from, dos::File& to) {
    std::vector<std::uint8_t> buffer(copyBufferSize);
    while (true) {
        dos::Result<std::size_t> count = from.read(buffer);
        if (!count) return dos::describe(count.error);
        if (count.value == 0) return std::nullopt;
        if (dos::DosError error = to.write(std::span(buffer.data(), count.value)); error != dos::DosError::none) {
            return writeFailureMessage(error, to.diskFull());
        }
    }
}

bool endsInSeparator(std::string_view path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

class FileCopier {
public:
    explicit FileCopier(CommandContext& context) : session_(context.session), console_(context.console) {}

    int run(const CopyArguments& arguments);

private:
    int copyEach(const std::vector<SourceFile>& files, const dos::ResolvedPath& destination,
                 const std::string& destinationText, bool showNames);
    int join(const std::vector<SourceFile>& files, const std::string& target);
    bool copyFile(const SourceFile& file, const std::string& target);
    bool appendFile(const SourceFile& file, dos::File& target);
    int finish(int status);

    dos::Session& session_;
    Console& console_;
    std::size_t copied_ = 0;
};

int FileCopier::finish(int status) {
    char line[48];
    std::snprintf(line, sizeof line, "%9zu File(s) copied", copied_);
    console_.out.line(line);
    return status;
}

int FileCopier::run(const CopyArguments& arguments) {
    std::vector<std::string> sources;
    for (const std::string& source : arguments.sources) sources.push_back(expandDirectorySource(session_, source));
    bool ambiguous = false;
    std::vector<SourceFile> files;
    for (const std::string& source : sources) {
        ambiguous = ambiguous || dos::hasWildcards(source);
        for (SourceFile& file : findSources(session_, source)) files.push_back(std::move(file));
    }
    if (files.empty()) {
        dos::PathParts parts = dos::splitLastElement(sources.front());
        console_.err.line(parts.directory + expandWildcards(parts.last) + " " + std::string(message::fileNotFound));
        return finish(commandFailed);
    }

    bool joining = sources.size() > 1;
    std::string destinationText = arguments.destination;
    if (destinationText.empty() && joining) destinationText = files.front().dosPath;  // "COPY A+B" appends to A
    dos::Result<dos::ResolvedPath> destination = session_.resolve(dos::asDirectory(destinationText));
    bool toDirectory = destination && destination.value.exists && destination.value.isDirectory;
    bool toTemplate = !toDirectory && dos::hasWildcards(dos::splitLastElement(destinationText).last);
    bool missingDirectory = endsInSeparator(destinationText) && !toDirectory;
    if ((!destination && !toTemplate) || missingDirectory) {
        console_.err.line(destination.error == dos::DosError::invalidDrive ? message::invalidDrive
                                                                           : message::invalidDirectory);
        return finish(commandFailed);
    }
    joining = joining || (ambiguous && !toDirectory && !toTemplate);
    if (!joining) return copyEach(files, destination.value, destinationText, ambiguous);

    std::string target = toDirectory ? dos::joinPath(destination.value.dosPath, files.front().entry.dosName)
                                     : destination.value.dosPath;
    return join(files, target);
}

int FileCopier::copyEach(const std::vector<SourceFile>& files, const dos::ResolvedPath& destination,
                         const std::string& destinationText, bool showNames) {
    for (const SourceFile& file : files) {
        std::string target;
        if (destination.exists && destination.isDirectory) {
            target = dos::joinPath(destination.dosPath, file.entry.dosName);
        } else if (dos::hasWildcards(dos::splitLastElement(destinationText).last)) {
            dos::PathParts parts = dos::splitLastElement(destinationText);
            target = parts.directory + applyNameTemplate(file.entry.dosName, parts.last);
        } else {
            target = destination.dosPath;
        }
        if (showNames) console_.out.line(file.dosPath);
        if (session_.isSameFile(file.dosPath, target)) {
            console_.err.line(message::copiedOntoItself);
            return finish(commandFailed);
        }
        if (!copyFile(file, target)) return finish(commandFailed);
    }
    return finish(commandSucceeded);
}

// Joins the files into one target, which gets the current date and time. A
// target that is also the first source keeps its content first ("COPY A+B"
// appends B to A); one that is a later source has lost its content, as far as
// DOS is concerned, when its turn comes, and is left out.
int FileCopier::join(const std::vector<SourceFile>& files, const std::string& target) {
    CopyTarget output(session_, target);
    if (output.error() != dos::DosError::none) {
        console_.err.line(message::fileCreationError);
        return finish(commandFailed);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        console_.out.line(files[i].dosPath);
        if (i > 0 && session_.isSameFile(files[i].dosPath, target)) {
            console_.err.line(message::destinationLost);
            continue;
        }
        if (!appendFile(files[i], output.file())) return finish(commandFailed);
    }
    if (std::optional<std::string> failure = output.finish(std::nullopt)) {
        console_.err.line(*failure);
        return finish(commandFailed);
    }
    ++copied_;
    return finish(commandSucceeded);
}

bool FileCopier::appendFile(const SourceFile& file, dos::File& target) {
    dos::Result<dos::File> input = session_.open(file.dosPath, dos::OpenMode::read);
    if (!input) {
        console_.err.line(dos::describe(input.error));
        return false;
    }
    std::optional<std::string> failure = copyBytes(input.value, target);
    if (failure) console_.err.line(*failure);
    return !failure;
}

// Copies one file, which gets the source's date and time.
bool FileCopier::copyFile(const SourceFile& file, const std::string& target) {
    CopyTarget output(session_, target);
    if (output.error() != dos::DosError::none) {
        console_.err.line(message::fileCreationError);
        return false;
    }
    if (!appendFile(file, output.file())) return false;
    if (std::optional<std::string> failure = output.finish(static_cast<std::time_t>(file.entry.modified))) {
        console_.err.line(*failure);
        return false;
    }
    ++copied_;
    return true;
}

}  // namespace

int runCopy(CommandContext& context, std::string_view tail) {
    CopyArguments arguments = parseCopyArguments(tail, context.session.currentDrive());
    if (!arguments.valid) {
        context.console.err.line(message::invalidParameterCount);
        return commandFailed;
    }
    return FileCopier(context).run(arguments);
}

}  // namespace shell
