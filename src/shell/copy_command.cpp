// COPY: one file, a wildcard set into a directory or under a name template,
// or several files joined into one ("A+B C", or a wildcard set onto a name
// that is no directory).

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "shell/command_line.h"
#include "shell/dos_path_text.h"
#include "shell/internal_commands.h"
#include "shell/messages.h"
#include "shell/name_template.h"

namespace shell {

namespace {

constexpr std::size_t copyBufferSize = 1 << 16;

struct CopyArguments {
    std::vector<std::string> sources;  // as parsed: upper case, "\X" given the current drive
    std::string destination;           // empty when none was given
    bool valid = false;
};

// A file to copy, with the DOS path COPY shows and opens it under.
struct SourceFile {
    std::string dosPath;
    dos::DirectoryEntry entry;
};

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool exists = false;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::filesystem::path& hostPath) {
    struct stat info {};
    if (hostPath.empty() || ::stat(hostPath.c_str(), &info) != 0) return {};
    return {info.st_dev, info.st_ino, true};
}

std::string withDrive(std::string path, char currentDrive) {
    if (!path.empty() && (path.front() == '\\' || path.front() == '/')) path.insert(0, std::string{currentDrive, ':'});
    return path;
}

// Words joined by '+' ("A + B", "A+ B") form the source list; the next word is
// the destination.
CopyArguments parseArguments(std::string_view tail, char currentDrive) {
    std::vector<std::string> words;
    for (std::string& word : classifyArguments(tail).paths) {
        bool joins = !words.empty() && (words.back().back() == '+' || word.front() == '+');
        if (joins) {
            words.back() += word;
        } else {
            words.push_back(std::move(word));
        }
    }
    CopyArguments arguments;
    if (words.empty() || words.size() > 2) return arguments;
    std::size_t start = 0;
    std::string& list = words.front();
    for (std::size_t plus = list.find('+'); start <= list.size(); plus = list.find('+', start)) {
        if (plus == std::string::npos) plus = list.size();
        if (plus > start) arguments.sources.push_back(withDrive(list.substr(start, plus - start), currentDrive));
        start = plus + 1;
    }
    if (words.size() == 2) arguments.destination = withDrive(words[1], currentDrive);
    arguments.valid = !arguments.sources.empty();
    return arguments;
}

// A source that names a directory means every file in it.
std::string expandDirectorySource(const dos::Session& session, const std::string& source) {
    if (hasWildcards(source)) return source;
    dos::Result<dos::ResolvedPath> resolved = session.resolve(asDirectory(source));
    if (resolved && resolved.value.exists && resolved.value.isDirectory) return joinPath(source, "*.*");
    return source;
}

std::vector<SourceFile> findSources(const dos::Session& session, const std::string& source) {
    std::vector<SourceFile> files;
    dos::Result<std::vector<dos::DirectoryEntry>> found = session.find(source, false);
    if (!found) return files;
    std::string directory = splitLastElement(source).directory;
    for (dos::DirectoryEntry& entry : found.value) files.push_back({directory + entry.dosName, std::move(entry)});
    return files;
}

// Copies every byte of `from` to `to`; returns 0 or the errno of the failure.
int copyBytes(int from, int to) {
    std::vector<char> buffer(copyBufferSize);
    while (true) {
        ssize_t count = ::read(from, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return 0;
        for (ssize_t done = 0; done < count;) {
            ssize_t written = ::write(to, buffer.data() + done, static_cast<std::size_t>(count - done));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return errno;
            done += written;
        }
    }
}

class FileCopier {
public:
    explicit FileCopier(CommandContext& context) : session_(context.session), console_(context.console) {}

    int run(const CopyArguments& arguments);

private:
    int copyEach(const std::vector<SourceFile>& files, const dos::ResolvedPath& destination,
                 const std::string& destinationText, bool showNames);
    int join(const std::vector<SourceFile>& files, const std::string& target);
    bool copyFile(const SourceFile& file, const std::string& target);
    bool appendFile(const SourceFile& file, int target);
    bool isSameFile(const SourceFile& file, const std::string& target) const;
    int finish(int status);
    void reportFailure(int errorNumber);

    dos::Session& session_;
    Console& console_;
    std::size_t copied_ = 0;
};

bool FileCopier::isSameFile(const SourceFile& file, const std::string& target) const {
    dos::Result<dos::ResolvedPath> resolved = session_.resolve(target);
    FileIdentity source = identityOf(file.entry.hostPath);
    return resolved && source.exists && identityOf(resolved.value.hostPath) == source;
}

int FileCopier::finish(int status) {
    char line[48];
    std::snprintf(line, sizeof line, "%9zu File(s) copied", copied_);
    console_.out.line(line);
    return status;
}

void FileCopier::reportFailure(int errorNumber) {
    if (errorNumber == ENOSPC || errorNumber == EDQUOT) {
        console_.err.line(message::insufficientDiskSpace);
    } else {
        console_.err.line(dos::describe(dos::fromErrno(errorNumber, dos::HostOperation::write)));
    }
}

int FileCopier::run(const CopyArguments& arguments) {
    std::vector<std::string> sources;
    for (const std::string& source : arguments.sources) sources.push_back(expandDirectorySource(session_, source));
    bool ambiguous = false;
    std::vector<SourceFile> files;
    for (const std::string& source : sources) {
        ambiguous = ambiguous || hasWildcards(source);
        for (SourceFile& file : findSources(session_, source)) files.push_back(std::move(file));
    }
    if (files.empty()) {
        PathParts parts = splitLastElement(sources.front());
        console_.err.line(parts.directory + expandWildcards(parts.last) + " " + std::string(message::fileNotFound));
        return finish(commandFailed);
    }

    bool joining = sources.size() > 1;
    std::string destinationText = arguments.destination;
    if (destinationText.empty() && joining) destinationText = files.front().dosPath;  // "COPY A+B" appends to A
    dos::Result<dos::ResolvedPath> destination = session_.resolve(asDirectory(destinationText));
    bool toDirectory = destination && destination.value.exists && destination.value.isDirectory;
    bool toTemplate = !toDirectory && hasWildcards(splitLastElement(destinationText).last);
    if (!destination && !toTemplate) {
        console_.err.line(destination.error == dos::DosError::invalidDrive ? message::invalidDrive
                                                                           : message::invalidDirectory);
        return finish(commandFailed);
    }
    joining = joining || (ambiguous && !toDirectory && !toTemplate);
    if (!joining) return copyEach(files, destination.value, destinationText, ambiguous);

    std::string target = toDirectory ? joinPath(destination.value.dosPath, files.front().entry.dosName)
                                     : destination.value.dosPath;
    return join(files, target);
}

int FileCopier::copyEach(const std::vector<SourceFile>& files, const dos::ResolvedPath& destination,
                         const std::string& destinationText, bool showNames) {
    for (const SourceFile& file : files) {
        std::string target;
        if (destination.exists && destination.isDirectory) {
            target = joinPath(destination.dosPath, file.entry.dosName);
        } else if (hasWildcards(splitLastElement(destinationText).last)) {
            PathParts parts = splitLastElement(destinationText);
            target = parts.directory + applyNameTemplate(file.entry.dosName, parts.last);
        } else {
            target = destination.dosPath;
        }
        if (showNames) console_.out.line(file.dosPath);
        if (isSameFile(file, target)) {
            console_.err.line(message::copiedOntoItself);
            return finish(commandFailed);
        }
        if (!copyFile(file, target)) return finish(commandFailed);
    }
    return finish(commandSucceeded);
}

// Joins the files into one target, which gets the current date and time. A
// target that is also the first source is appended to; one that is a later
// source has already been overwritten when its turn comes.
int FileCopier::join(const std::vector<SourceFile>& files, const std::string& target) {
    dos::Result<dos::ResolvedPath> resolvedTarget = session_.resolve(target);
    FileIdentity targetIdentity = resolvedTarget ? identityOf(resolvedTarget.value.hostPath) : FileIdentity{};
    bool appendToFirst = targetIdentity.exists && identityOf(files.front().entry.hostPath) == targetIdentity;
    dos::Result<int> output = session_.openFile(target, appendToFirst ? dos::OpenMode::append : dos::OpenMode::write);
    if (!output) {
        console_.err.line(message::fileCreationError);
        return finish(commandFailed);
    }
    int status = commandSucceeded;
    for (std::size_t i = 0; i < files.size() && status == commandSucceeded; ++i) {
        console_.out.line(files[i].dosPath);
        if (targetIdentity.exists && identityOf(files[i].entry.hostPath) == targetIdentity) {
            if (i > 0) console_.err.line(message::destinationLost);
            continue;
        }
        if (!appendFile(files[i], output.value)) status = commandFailed;
    }
    if (::close(output.value) == 0 && status == commandSucceeded) ++copied_;
    return finish(status);
}

bool FileCopier::appendFile(const SourceFile& file, int target) {
    dos::Result<int> input = session_.openFile(file.dosPath, dos::OpenMode::read);
    if (!input) {
        console_.err.line(dos::describe(input.error));
        return false;
    }
    int failure = copyBytes(input.value, target);
    ::close(input.value);
    if (failure != 0) reportFailure(failure);
    return failure == 0;
}

// Copies one file and gives the copy the source's modification time. A copy
// that could not be completed is removed.
bool FileCopier::copyFile(const SourceFile& file, const std::string& target) {
    dos::Result<int> input = session_.openFile(file.dosPath, dos::OpenMode::read);
    if (!input) {
        console_.err.line(dos::describe(input.error));
        return false;
    }
    dos::Result<int> output = session_.openFile(target, dos::OpenMode::write);
    if (!output) {
        ::close(input.value);
        console_.err.line(message::fileCreationError);
        return false;
    }
    int failure = copyBytes(input.value, output.value);
    struct stat sourceInfo {};
    if (failure == 0 && ::fstat(input.value, &sourceInfo) == 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, sourceInfo.st_mtim};
        if (::futimens(output.value, times) != 0) failure = errno;
    }
    ::close(input.value);
    if (::close(output.value) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        session_.deleteFile(target);
        reportFailure(failure);
        return false;
    }
    ++copied_;
    return true;
}

}  // namespace

int runCopy(CommandContext& context, std::string_view tail) {
    CopyArguments arguments = parseArguments(tail, context.session.currentDrive());
    if (!arguments.valid) {
        context.console.err.line(message::invalidParameterCount);
        return commandFailed;
    }
    return FileCopier(context).run(arguments);
}

}  // namespace shell
