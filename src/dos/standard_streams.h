#pragma once
// Pointing this process's standard input and output at DOS files for a
// while, as COMMAND.COM's redirection and pipes do: internal commands write
// to the standard streams and programs started meanwhile inherit them, so
// both go where the command line said. Every replaced stream is put back
// when the object goes.

#include <vector>

#include "dos/dos_error.h"
#include "dos/file.h"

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

private:
    struct Saved {
        int stream;
        int copy;
    };
    std::vector<Saved> saved_;
};

}  // namespace dos
