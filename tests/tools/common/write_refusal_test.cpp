// The one rule both archivers follow before writing a member over what
// stands under its name.

#include "tools/common/write_refusal.h"

#include <gtest/gtest.h>

namespace {

using dos::FileIdentity;
using tools::WriteContext;
using tools::WriteTarget;

// Turns each row of a table into a WriteTarget, what stands under the name, and a WriteContext,
// what the run knows, and compares the answer of refusalToWrite. No answer means the member may be
// written. Asking to overwrite lifts only the refusal for an ordinary existing file; the archive
// itself, a directory and a read-only file stay refused.
TEST(WriteRefusal, EachCaseGetsItsReasonOrNone) {
    const FileIdentity archive{1, 10};
    const FileIdentity other{1, 11};
    // One value per row sets several fields of the target together, so a row cannot describe an
    // impossible mixture.
    enum There { nothing, file, theArchive, fileOfThisRun, readOnlyFile, directory };
    struct Case {
        const char* name;
        There there;
        bool overwrite;
        bool archiveKnown;      // false: read from a pipe, no file to protect
        bool directoryTakesNewEntries;
        const char* refusal;    // nullptr: written
    };
    const Case cases[] = {
        {"a free name", nothing, false, true, true, nullptr},
        {"an existing file", file, false, true, true, "exists, not overwritten (use -o)"},
        {"an existing file, overwrite asked", file, true, true, true, nullptr},
        {"a file of this run", fileOfThisRun, false, true, true, nullptr},
        {"the archive itself", theArchive, false, true, true, "is the archive itself, not overwritten"},
        {"the archive itself, overwrite asked", theArchive, true, true, true, "is the archive itself, not overwritten"},
        {"a file, archive from a pipe, overwrite asked", file, true, false, true, nullptr},
        {"a directory, overwrite asked", directory, true, true, true, "a directory or device of that name exists, not written"},
        {"a read-only file, overwrite asked", readOnlyFile, true, true, true, "read-only file exists, not overwritten"},
        {"a directory that takes no new files", nothing, false, true, false, "access denied, not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTarget target;
        target.exists = c.there != nothing;
        target.isDirectoryOrDevice = c.there == directory;
        target.readOnly = c.there == readOnlyFile;
        // A free name and a directory keep an empty identity. Any file but the archive gets {1,
        // 11}, which differs from the archive's {1, 10} in the second number only.
        if (target.exists && c.there != directory) target.identity = c.there == theArchive ? archive : other;
        target.writtenThisRun = c.there == fileOfThisRun;
        WriteContext context;
        // For an archive read from a pipe the identity stays empty, and an existing file must then
        // not be mistaken for the archive.
        if (c.archiveKnown) context.archive = archive;
        context.overwrite = c.overwrite;
        context.directoryTakesNewEntries = c.directoryTakesNewEntries;
        const auto refusal = tools::refusalToWrite(target, context);
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refusal) << *refusal;
        } else {
            // Stops before the next line would dereference an empty result.
            ASSERT_TRUE(refusal);
            EXPECT_EQ(*refusal, c.refusal);
        }
    }
}

}  // namespace
