#pragma once
// Names shared out among processes: the first process to claim a name has
// it, whatever any other claims after it, so that several jobs of a batch
// can share one directory's archives, each converting those it took. A set
// is a folder of the batch's DOS home (jobs/claims/N, where no drive shows
// it) with one empty file per name taken, each made only if it was not there
// (O_EXCL), so two claims of one name never both succeed. The batch makes a
// set for a directory and removes it when the directory is done; one that a
// killed batch left is replaced by the next batch that makes that number.

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

class ClaimSet {
public:
    // A new, empty set numbered `number` in the default home
    // (DosHome::defaultLocation()). Throws std::runtime_error with a clear
    // message when it cannot be made.
    static ClaimSet create(unsigned number);
    // The set another process made, by its handle().
    static ClaimSet named(std::string handle) { return ClaimSet(std::move(handle)); }

    // What names the set to another process (the text of an environment variable).
    const std::string& handle() const { return folder_; }

    // True when this call took `name` (a DOS name, as a listing shows it):
    // no claim of it came before. False when one did, or the set cannot be
    // written (then no process takes it).
    [[nodiscard]] bool claim(std::string_view name) const;
    // How many names have been taken.
    std::size_t claimed() const;
    // Removes the set with its claims.
    void remove() const;

private:
    explicit ClaimSet(std::string folder) : folder_(std::move(folder)) {}
    std::string folder_;
};

}  // namespace dos
