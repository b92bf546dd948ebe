#pragma once
// Converts one ARC archive of the target into a DWC archive of the same base
// name in the target (or in the directory a batch writes its DWCs to, the
// destination), by walking its plan (conversion_plan.h): unpack, pack,
// test and copy back, each through the interpreter in the work directory;
// between the test and the copy the new archive is checked against its ARC;
// then the new archive leaves the work directory. A step or a check that
// fails stops that archive before anything reaches the target, and the work
// directory is emptied; a failed unpack carries the reason the unpacker
// gave, if any. The outcome carries the facts of the archive that both faces
// tell: the typed run its lines, the batch its record of the archive.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services/run_services.h"

namespace conversion {

// skipped: its DWC already held its members (--skip-existing); inTheWay: a
// file of its DWC's name that holds anything else stood there, and was left
// as it was (--skip-existing); notStarted: the run stopped before it.
enum class ArchiveResult { converted, notConverted, skipped, inTheWay, notStarted };

// Why the unpack failed, when the unpacker said: PKUNPAK tells it by its
// exit status (its --help lists them).
enum class UnpackFailure { none, damagedOrEncrypted, truncated, unsupportedMethod };

// "damaged, or encrypted with a password", "truncated", "unsupported method"; empty for none.
std::string_view describe(UnpackFailure failure);

struct ArchiveOutcome {
    ArchiveResult result = ArchiveResult::converted;
    std::vector<std::string> notice;  // the lines that said why it was not converted
    bool endedByBreak = false;        // Ctrl-C (or a signal that stops the run) ended the step that failed
    UnpackFailure unpackFailure = UnpackFailure::none;
    std::string failure;              // what the NOT converted line says: "UNarcing failed", "not a valid DOS name"
    std::string difference;           // what the check found between the DWC and its ARC, when that failed it
    std::size_t members = 0;          // converted or skipped: how many members its DWC holds
    bool replacedExisting = false;    // converted: a DWC of its name stood in the destination before, and was replaced
    std::chrono::duration<double> took{};  // from its first step to its last (archive_selector.h)
};

// `destination` is the target itself, or where a batch writes its DWCs.
ArchiveOutcome convertArchive(services::RunServices& services, std::string_view target, std::string_view destination,
                              const std::string& baseName);

// What stands in the destination under the DWC name of BASE.ARC: nothing, a DWC
// that holds exactly the ARC's members (the check made before every copy:
// converting it again would give the same archive), or anything else, with
// what differs. The run's --skip-existing and the batch's dry run ask this
// same question.
struct ExistingDwc {
    enum class Kind { none, holdsTheArcsMembers, other };
    Kind kind = Kind::none;
    std::string difference;  // other: what differs
    std::size_t members = 0; // holdsTheArcsMembers: how many
};
ExistingDwc existingDwc(services::RunServices& services, std::string_view target, std::string_view destination,
                        const std::string& baseName);

}  // namespace conversion
