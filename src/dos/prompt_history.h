#pragma once
// Lines typed at a prompt, kept between runs in a file of the DOS home (the
// targets typed at kavren's prompt: $KAVREN_HOME/target_history): one a
// line, the most recent last, each once, at most kMostLines of them. Each
// change rewrites the file whole under a hidden temporary name beside it and
// renames that over the old one, so a run broken off, or two at the same
// time, leave one whole list or the other.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

class PromptHistory {
public:
    static constexpr std::size_t kMostLines = 50;

    explicit PromptHistory(std::filesystem::path file) : file_(std::move(file)) {}
    // `name` in the default DOS home (DosHome::defaultLocation()).
    static PromptHistory inDefaultHome(std::string_view name);

    // The lines kept, oldest first; none when there is no file or it cannot be read.
    std::vector<std::string> lines() const;
    // Puts `line` last (taking out an earlier copy) and keeps the last
    // kMostLines. False when the file could not be rewritten (the old one then stays).
    [[nodiscard]] bool add(const std::string& line) const;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace dos
