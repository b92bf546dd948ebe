/*
 * Turns a test record into a flat string of NUL-terminated fields and back. Encoding writes five
 * archive fields, then five for each member in order; decoding splits the text first, then checks
 * the field count and each value before it returns a record. Both directions depend on the same
 * field order, so a change to one needs the same change in the other.
 */
#include "archive/dwc/test_record.h"

#include <charconv>

namespace archive::dwc {

namespace {

constexpr std::string_view kMagic = "kavren-dwc-test 1";
constexpr std::size_t kArchiveFields = 5;  // magic, path, device, entry, size
constexpr std::size_t kMemberFields = 5;   // name, in a directory, size, time, CRC

std::vector<std::string_view> fieldsOf(std::string_view text) {
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        const std::size_t end = text.find('\0');
        if (end == std::string_view::npos) return {};  // the last field lacks its terminator: cut short
        // An empty field is kept, so an empty name does not shift the fields after it.
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return fields;
}

template <class Number>
bool numberOf(std::string_view field, Number& value) {
    // The whole field must be one number that fits the target type: "12x" stops early, and "70000"
    // is out of range for a 16-bit CRC.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size() && !field.empty();
}

}  // namespace

std::string encodeTestRecord(const TestRecord& record) {
    std::string text;
    const auto field = [&text](std::string_view value) {
        text += value;
        text += '\0';
    };
    field(kMagic);
    field(record.archive);
    field(std::to_string(record.device));
    field(std::to_string(record.entry));
    field(std::to_string(record.size));
    for (const TestedMember& member : record.members) {
        field(member.name);
        field(member.inDirectory ? "1" : "0");
        field(std::to_string(member.originalSize));
        field(std::to_string(member.modified));
        field(std::to_string(member.contentCrc));
    }
    return text;
}

std::optional<TestRecord> decodeTestRecord(std::string_view text) {
    const std::vector<std::string_view> fields = fieldsOf(text);
    // The size test comes first because it guards both fields[0] and the unsigned subtraction. 15
    // fields pass as two members (10 % 5 = 0), while 12 are refused (7 % 5 = 2).
    if (fields.size() < kArchiveFields || fields[0] != kMagic || (fields.size() - kArchiveFields) % kMemberFields != 0)
        return std::nullopt;
    TestRecord record;
    record.archive = std::string(fields[1]);
    if (!numberOf(fields[2], record.device) || !numberOf(fields[3], record.entry) || !numberOf(fields[4], record.size))
        return std::nullopt;
    for (std::size_t i = kArchiveFields; i < fields.size(); i += kMemberFields) {
        TestedMember member;
        member.name = std::string(fields[i]);
        if (fields[i + 1] != "0" && fields[i + 1] != "1") return std::nullopt;
        member.inDirectory = fields[i + 1] == "1";
        if (!numberOf(fields[i + 2], member.originalSize) || !numberOf(fields[i + 3], member.modified) ||
            !numberOf(fields[i + 4], member.contentCrc))
            return std::nullopt;
        record.members.push_back(std::move(member));
    }
    return record;
}

}  // namespace archive::dwc
