#include "batch/job_report.h"

#include <charconv>
#include <string_view>

namespace batch {

namespace {

// "\x1e" (the record separator) leads the report's first line.
constexpr std::string_view kMarker = "\x1ekavren-job-report\n";

std::size_t number(std::string_view text) {
    std::size_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::string encodeJobReport(const JobReport& report) {
    std::string text(kMarker);
    text += "status " + std::to_string(report.status) + "\n";
    text += std::string("listed ") + (report.listed ? "1" : "0") + "\n";
    text += "converted " + std::to_string(report.converted) + "\n";
    text += "not-converted " + std::to_string(report.notConverted) + "\n";
    text += "skipped " + std::to_string(report.skipped) + "\n";
    for (const std::string& notice : report.notices) text += "notice " + notice + "\n";
    return text;
}

std::optional<JobReport> takeJobReport(std::string& output) {
    std::size_t start = output.rfind(kMarker);
    if (start == std::string::npos || (start > 0 && output[start - 1] != '\n')) return std::nullopt;
    JobReport report;
    std::string_view rest = std::string_view(output).substr(start + kMarker.size());
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const std::size_t blank = line.find(' ');
        const std::string_view key = line.substr(0, blank);
        const std::string_view value = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
        if (key == "status") report.status = static_cast<int>(number(value));
        else if (key == "listed") report.listed = value == "1";
        else if (key == "converted") report.converted = number(value);
        else if (key == "not-converted") report.notConverted = number(value);
        else if (key == "skipped") report.skipped = number(value);
        else if (key == "notice") report.notices.emplace_back(value);
    }
    output.erase(start);
    return report;
}

}  // namespace batch
