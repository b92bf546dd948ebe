/*
 * Loads and rewrites a short text file of prompt lines. add() starts from what lines() reads,
 * edits that list in memory and replaces the file, so nothing but the path is held between calls.
 */
#include "dos/prompt_history.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "dos/dos_home.h"

namespace dos {

namespace {

// write() may take only part of the bytes, so the loop goes on with the rest; a count of 0 is a
// failure, lest it spin.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace

PromptHistory PromptHistory::inDefaultHome(std::string_view name) { return PromptHistory(DosHome::defaultLocation() / name); }

std::vector<std::string> PromptHistory::lines() const {
    std::vector<std::string> lines;
    std::ifstream file(file_, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        if (!line.empty()) lines.push_back(line);
    // The oldest go first: of 53 lines read, the first 3 are dropped.
    if (lines.size() > kMostLines) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kMostLines));
    return lines;
}

bool PromptHistory::add(const std::string& line) const {
    if (line.empty() || line.find('\n') != std::string::npos) return true;  // nothing a list of lines can keep
    std::vector<std::string> kept = lines();
    // With a, b, c kept, adding a gives b, c, a.
    std::erase(kept, line);
    kept.push_back(line);
    // One removal is enough, since lines() returned at most kMostLines.
    if (kept.size() > kMostLines) kept.erase(kept.begin());
    std::string text;
    for (const std::string& entry : kept) text += entry + "\n";

    // The same directory keeps the rename within one file system; the process id keeps concurrent
    // runs off each other's temporary.
    const std::filesystem::path temporary =
        file_.parent_path() / ("." + file_.filename().string() + ".new." + std::to_string(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    // Closed even after a failed write, and before the rename, as close() can report an error too.
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), file_.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace dos
