#pragma once
// Pointing this process's standard input and output at DOS files for a
// while, as COMMAND.COM's redirection and pipes do: internal commands write
// to the standard streams and programs started meanwhile inherit them, so
// both go where the command line said. Every replaced stream is put back
// when the object goes.

#include <vector>

#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/unique_fd.h"

namespace dos {

enum class StandardStream { input = 0, output = 1, error = 2 };

class StandardStreamRedirection {
public:
    StandardStreamRedirection() = default;
    ~StandardStreamRedirection();
    StandardStreamRedirection(const StandardStreamRedirection&) = delete;
    StandardStreamRedirection& operator=(const StandardStreamRedirection&) = delete;

    // From now on `stream` reads or writes `file` (which the caller keeps;
    // the stream has a copy of its own). invalidHandle for a file that has
    // no host side (a program could not inherit it).
    [[nodiscard]] DosError redirect(StandardStream stream, const File& file);
    // The same for a file the redirection takes over. A file with no host
    // side (inside a diskette image) goes through a host temporary file: read
    // into it before (input), or given what was written to it when the
    // redirection ends (output).
    [[nodiscard]] DosError redirect(StandardStream stream, File&& file);

private:
    struct Saved {
        int stream;
        UniqueFd copy;
    };
    struct Relayed {
        File buffer;  // the host temporary file the stream used
        File target;  // the file inside the image that gets its bytes
    };
    std::vector<Saved> saved_;
    std::vector<Relayed> relayed_;
};

}  // namespace dos
