/*
 * Writes a job's report as lines of text and reads it back from the end of the job's output.
 * encodeJobReport() puts a marker line first, then lines of a key and its tab-separated values;
 * takeJobReport() finds the marker, sorts the lines by key into a JobReport and cuts the report
 * off the output. The two directions mirror each other, so a change to the escapes, the keys or
 * the order of a record's fields has to be made in both.
 */
#include "batch/job_report.h"

#include <charconv>
#include <string_view>

namespace batch {

namespace {

// "\x1e" (the record separator) leads the report's first line.
constexpr std::string_view kMarker = "\x1ekavren-job-report\n";

// Fields are separated by tabs; a backslash, tab, LF or CR in one is escaped.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            // The backslash has to be escaped too: otherwise a name holding a backslash followed
            // by "t" would be read back as a tab.
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash with nothing after it is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        // A character with no special meaning stands for itself, which turns a doubled backslash
        // into one. Since both are consumed together, the second cannot start another escape.
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// Empty fields are kept, so positions hold: "a", tab, tab, "b" gives three parts, and an empty
// line gives one. The parts point into the line and must not outlive it.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return parts;
        start = tab + 1;
    }
}

template <typename Number>
Number number(std::string_view text) {
    // from_chars leaves the value alone when it finds no digits or the number does not fit, so the
    // result is then 0.
    Number value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// decodeRecord() reads these fields by position, with the key as part 0. The status travels as its
// enum number, so both ends must agree on the enumerators' values.
std::string encodeRecord(std::string_view key, const ArchiveRecord& record) {
    const std::string fieldsOf[] = {escaped(record.arcName),
                                    escaped(record.dwcName),
                                    std::to_string(static_cast<int>(record.status)),
                                    escaped(record.reason),
                                    std::to_string(record.members),
                                    std::to_string(record.arcBytes),
                                    std::to_string(record.dwcBytes),
                                    std::to_string(static_cast<long long>(record.seconds * 1e6)),
                                    record.replaced ? "1" : "0"};
    std::string line(key);
    for (const std::string& field : fieldsOf) line += "\t" + field;
    return line;
}

std::optional<ArchiveRecord> decodeRecord(std::string_view line) {
    const std::vector<std::string_view> parts = fields(line);
    // The key and nine fields; a line of any other length gives no record at all.
    if (parts.size() != 10) return std::nullopt;
    ArchiveRecord record;
    record.arcName = unescaped(parts[1]);
    record.dwcName = unescaped(parts[2]);
    record.status = static_cast<ArchiveStatus>(number<int>(parts[3]));
    record.reason = unescaped(parts[4]);
    record.members = number<std::size_t>(parts[5]);
    record.arcBytes = number<std::uint64_t>(parts[6]);
    record.dwcBytes = number<std::uint64_t>(parts[7]);
    // Seconds travel as whole microseconds: 1.5 is written as 1500000, and anything finer is
    // dropped.
    record.seconds = static_cast<double>(number<long long>(parts[8])) / 1e6;
    record.replaced = parts[9] == "1";
    return record;
}

}  // namespace

std::string encodeJobReport(const JobReport& report) {
    std::string text(kMarker);
    text += "status\t" + std::to_string(report.status) + "\n";
    text += std::string("listed\t") + (report.listed ? "1" : "0") + "\n";
    text += std::string("images-left\t") + (report.imagesLeftAsTheyWere ? "1" : "0") + "\n";
    for (const ArchiveRecord& record : report.archives) text += encodeRecord("archive", record) + "\n";
    for (const ArchiveRecord& record : report.unreached) text += encodeRecord("unreached", record) + "\n";
    for (const std::string& notice : report.notices) text += "notice\t" + escaped(notice) + "\n";
    return text;
}

std::optional<JobReport> takeJobReport(std::string& output) {
    // The last marker is the one that counts, so text resembling a report earlier in the output
    // stays in the transcript.
    std::size_t start = output.rfind(kMarker);
    // The marker must begin a line, so a job has to end its previous line before it writes the
    // report.
    if (start == std::string::npos || (start > 0 && output[start - 1] != '\n')) return std::nullopt;
    JobReport report;
    std::string_view rest = std::string_view(output).substr(start + kMarker.size());
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // A last line without LF is taken whole, and the rest becomes empty, which ends the loop.
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const std::size_t tab = line.find('\t');
        const std::string_view key = line.substr(0, tab);
        // Without this case, npos + 1 would wrap to 0 and a line with no tab would be its own
        // value.
        const std::string_view value = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
        // A key not known here is passed over, as is a record that does not decode; the other
        // lines still count.
        if (key == "status") report.status = number<int>(value);
        else if (key == "listed") report.listed = value == "1";
        else if (key == "images-left") report.imagesLeftAsTheyWere = value == "1";
        else if (key == "notice") report.notices.push_back(unescaped(value));
        else if (key == "archive" || key == "unreached") {
            if (std::optional<ArchiveRecord> record = decodeRecord(line))
                (key == "archive" ? report.archives : report.unreached).push_back(std::move(*record));
        }
    }
    // This comes last because the views above point into the output; what the report keeps has
    // been copied by now.
    output.erase(start);
    return report;
}

}  // namespace batch
