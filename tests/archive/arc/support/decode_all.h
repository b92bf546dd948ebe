#pragma once
// Runs the ARC reader over a whole archive in memory, for tests: every entry,
// what extracting it gave, and the error that ended the walk, if any.

#include <optional>
#include <string>
#include <vector>

#include "archive/arc/archive_reader.h"
#include "archive/arc/support/encoders.h"

namespace arc_test {

struct DecodedMember {
    archive::arc::Entry entry;
    archive::MemberResult result;
    Bytes data;
};

struct DecodedArchive {
    std::vector<DecodedMember> members;
    std::optional<archive::arc::ArchiveError::Reason> error;
    std::string errorMessage;
    std::vector<std::string> notes;
};

DecodedArchive decodeAll(const Bytes& archive);

Bytes readFileBytes(const std::string& path);

}  // namespace arc_test
