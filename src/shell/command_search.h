#pragma once
// Finding the program a command word names: in the current directory (or the
// typed path), then, for a bare name only, in each directory of the DOS PATH,
// trying NAME.COM, NAME.EXE and NAME.BAT in that order in each. Held to PATH
// (dos::kCommandSearchVariable, set for the conversion's command lines), the
// search never looks in the current directory, and neither a typed path
// nor a PATH entry that does not start at a root is followed: nothing that
// came out of an archive into the work directory is ever run.

#include <optional>
#include <string>
#include <string_view>

#include "dos/session.h"
#include "shell/dos_text_output.h"

namespace shell {

enum class ProgramKind { com, exe, batch };

struct FoundProgram {
    std::string dosPath;                // "C:\DOS\DWC.EXE"
    ProgramKind kind = ProgramKind::exe;
};

// A typed extension is ignored (FOO.EXE may run FOO.COM), as in DOS 3.x. A
// PATH entry on an unmapped drive is reported on `console` and skipped;
// entries that do not exist are skipped silently. Empty when nothing is found
// or the word holds a wildcard.
std::optional<FoundProgram> findProgram(const dos::Session& session, std::string_view word, Console& console);

}  // namespace shell
