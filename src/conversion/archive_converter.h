#pragma once
// Converts one ARC archive of the target into a DWC archive of the same base
// name in the target, by walking its plan (conversion_plan.h): unpack, pack,
// test and copy back, each through the interpreter in the work directory;
// between the test and the copy the new archive is checked against its ARC;
// then the new archive leaves the work directory. A step or a check that
// fails stops that archive before anything reaches the target, and the work
// directory is emptied; a failed unpack carries the reason the unpacker
// gave, if any.

#include <string>
#include <string_view>
#include <vector>

#include "services/run_services.h"

namespace conversion {

enum class ArchiveResult { converted, notConverted, skipped };

// Why the unpack failed, when the unpacker said: PKUNPAK tells it by its
// exit status (its --help lists them).
enum class UnpackFailure { none, damagedOrEncrypted, truncated, unsupportedMethod };

// "damaged, or encrypted with a password", "truncated", "unsupported method"; empty for none.
std::string_view describe(UnpackFailure failure);

struct ArchiveOutcome {
    ArchiveResult result = ArchiveResult::converted;
    std::vector<std::string> notice;  // the lines that said why it was not converted
    bool endedByBreak = false;        // Ctrl-C ended the step that failed
    UnpackFailure unpackFailure = UnpackFailure::none;
};

ArchiveOutcome convertArchive(services::RunServices& services, std::string_view target, const std::string& baseName);

// True when the target already holds BASE.DWC beside BASE.ARC and it holds
// exactly the ARC's members (the check made before every copy): converting
// it again would give the same archive. The run's --skip-existing and the
// batch's dry run ask this same question.
bool isAlreadyConverted(services::RunServices& services, std::string_view target, const std::string& baseName);

}  // namespace conversion
