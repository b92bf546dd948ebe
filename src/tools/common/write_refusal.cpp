#include "tools/common/write_refusal.h"

namespace tools {

std::optional<std::string> refusalToWrite(const WriteTarget& target, const WriteContext& context) {
    if (target.isDirectoryOrDevice) return "a directory or device of that name exists, not written";
    if (target.exists) {
        // Also with the overwrite option: the rename would put the member in
        // place of the archive that is still being read.
        if (context.archive && target.identity == context.archive) return "is the archive itself, not overwritten";
        if (!target.writtenThisRun && !context.overwrite) return "exists, not overwritten (use -o)";
        if (target.readOnly) return "read-only file exists, not overwritten";
    }
    if (!context.directoryTakesNewEntries) return "access denied, not written";
    return std::nullopt;
}

}  // namespace tools
