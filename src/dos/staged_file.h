#pragma once
// A file written under a hidden temporary name beside its target and put in
// place by rename only once it is complete; on every other way out (an
// exception, an early return, or, once removeOnTerminatingSignals() was
// called, a signal that ends the program) the temporary file is removed.
// Until the rename nothing exists under the target's name, and an old file of
// that name stays as it was; the rename replaces a symbolic link of that name
// and never writes through it. The temporary name is a host dot-file, which
// the DOS layer never lists, so it is never packed, listed or matched by a DOS
// pattern ("DWC -M= FOO *.*" cannot take it).
//
// A program stages a file through Session::stageFile(), by its DOS path, by
// its DOS name or long name within a directory found once
// (Session::openDirectory, dos/vocabulary.h Named): then the file is made and
// put in place without finding the directory again. The temporary stays with
// the directory: should the directory be moved away meanwhile, commit()
// fails and the temporary is removed from where the directory went.

#include <ctime>
#include <functional>
#include <memory>
#include <optional>

#include "dos/file.h"

namespace dos {

namespace detail {
class StagedBody;  // the storage's side (detail/staged_body.h)
}

class StagedFile {
public:
    // How commit() puts the file in place.
    struct Placing {
        std::optional<std::time_t> modified;  // the file's time (access and modification), when there is one
        bool durable = false;                 // flushed to disk before the rename, and the directory after it
        bool mayReplace = true;               // false: an entry that appeared under the target's name is left
                                              // alone, and commit() throws std::system_error (EEXIST)
    };

    // The layer's own: a staged file of any kind of storage.
    explicit StagedFile(std::unique_ptr<detail::StagedBody> body);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // The temporary file, open for reading and writing; the StagedFile owns
    // it (closing the File leaves it open). Inside a diskette image it is
    // written as a stream: it moves only forward.
    File& file();

    // Called once the file stands under its name (the layer keeps its
    // directory cache up to date with it).
    void whenPlaced(std::function<void()> placed) { placed_ = std::move(placed); }

    // Closes the file and renames it over the target. Throws std::system_error
    // (its code is the errno: ENOSPC, EIO, ...; ENOENT when the directory
    // went or moved; its text names the target by its DOS path); the
    // temporary file is then removed when the StagedFile goes.
    void commit(const Placing& placing);

    // From now on, SIGINT, SIGTERM and SIGHUP remove the temporary host files
    // of the StagedFiles open at that moment before they end the program.
    static void removeOnTerminatingSignals();

private:
    std::unique_ptr<detail::StagedBody> body_;
    std::function<void()> placed_;
};

}  // namespace dos
