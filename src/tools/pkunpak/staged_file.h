#pragma once
// A member's file while it is being written: a hidden temporary file in the
// target directory, put in place by rename only once the member checked out,
// and removed on every other way out (an exception, an early return, or a
// signal that ends the program). The temporary name is a host dot-file, which
// the DOS layer never shows, so a later "DWC -M= FOO *.*" cannot pack it.

#include <ctime>
#include <filesystem>
#include <optional>

namespace pkunpak {

class StagedFile {
public:
    // Throws std::system_error when the temporary file cannot be made.
    explicit StagedFile(const std::filesystem::path& directory);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    int fd() const { return fd_; }

    // Gives the file its modification time (when there is one), closes it and
    // renames it over `target`. Throws std::system_error.
    void commit(const std::filesystem::path& target, std::optional<std::time_t> modified);

    // Removes the temporary file of whatever StagedFile is open when SIGINT,
    // SIGTERM or SIGHUP ends the program.
    static void removeOnTerminatingSignals();

private:
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace pkunpak
