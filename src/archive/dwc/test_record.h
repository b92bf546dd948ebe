#pragma once
// What a test of a DWC archive read of it: every member's name as stored,
// whether it is stored with a directory, its size and time as its header
// gives them, and the CRC-16 of its decoded contents, with which archive
// file that was (its identity and size). The DWC archiver's test writes it
// when a run asks for it (kTestRecordVariable), so that the conversion's
// check of the new archive against its ARC compares what the test read
// instead of decoding the archive a second time. As text: fields separated
// by NUL bytes, which no member name can hold.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive::dwc {

// The environment variable through which a run names the record its next
// command's test is to leave (the key of a dos/run_note.h note).
inline constexpr const char* kTestRecordVariable = "KAVREN_DWC_TEST_RECORD";

struct TestedMember {
    std::string name;              // as stored
    bool inDirectory = false;      // stored with a directory path
    std::uint32_t originalSize = 0;
    std::int64_t modified = 0;     // as the header gives it: Unix seconds
    std::uint16_t contentCrc = 0;  // CRC-16 of the decoded contents
    bool operator==(const TestedMember&) const = default;
};

struct TestRecord {
    std::string archive;           // the archive's DOS path, as the test found it
    std::uint64_t device = 0;      // its identity (dos::FileIdentity)
    std::uint64_t entry = 0;
    std::uint64_t size = 0;        // its size in bytes
    std::vector<TestedMember> members;  // in the archive's order
    bool operator==(const TestRecord&) const = default;
};

std::string encodeTestRecord(const TestRecord& record);
// Nothing for a text that is no whole record.
std::optional<TestRecord> decodeTestRecord(std::string_view text);

}  // namespace archive::dwc
