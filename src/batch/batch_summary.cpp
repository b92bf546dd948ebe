#include "batch/batch_summary.h"

namespace batch {

namespace {

std::string directories(std::size_t count) { return std::to_string(count) + (count == 1 ? " directory" : " directories"); }

}  // namespace

void BatchSummary::add(const ArchiveRecord& record) {
    switch (record.status) {
        case ArchiveStatus::converted:
        case ArchiveStatus::toConvert:
            ++converted_;
            arcBytes_ += record.arcBytes;
            dwcBytes_ += record.dwcBytes;
            if (record.status == ArchiveStatus::converted && record.dwcBytes > record.arcBytes) ++larger_;
            return;
        case ArchiveStatus::skipped: ++skipped_; return;
        case ArchiveStatus::notStarted:
            ++notConverted_;
            if (notStarted_.empty() || notStarted_.back().first != record.directory) notStarted_.push_back({record.directory, 0});
            ++notStarted_.back().second;
            return;
        case ArchiveStatus::notConverted:
        case ArchiveStatus::inTheWay:
        case ArchiveStatus::interrupted:
        case ArchiveStatus::notKept:
            ++notConverted_;
            list_.push_back(record.arcPath() + ": " + record.reason);
            return;
    }
}

void BatchSummary::add(const PassedOver& place) {
    if (!place.counts) return;
    notConverted_ += place.archives;
    list_.push_back(place.shown + ": " + place.reason);
}

std::vector<std::string> BatchSummary::listLines() const {
    std::vector<std::string> lines;
    if (list_.empty() && notStarted_.empty()) return lines;
    lines.push_back("NOT converted:");
    for (const std::string& entry : list_) lines.push_back("  " + entry);
    for (const auto& [directory, count] : notStarted_) {
        // The directory's name ends in its separator; the list names the directory itself.
        std::string shown = directory;
        if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
        if (shown.ends_with("::")) shown.resize(shown.size() - 2);
        lines.push_back("  " + shown + ": " + std::to_string(count) + " archive(s) not started - interrupted");
    }
    return lines;
}

std::vector<std::string> BatchSummary::lines(bool interrupted) const {
    std::vector<std::string> lines{std::to_string(converted_) + " archive(s) converted, " + std::to_string(notConverted_) +
                                   " NOT converted, " + std::to_string(skipped_) + " skipped, in " + directories(directories_) +
                                   (interrupted ? " - interrupted" : "")};
    if (converted_ > 0) {
        std::string bytes = std::to_string(arcBytes_) + " bytes of ARC became " + std::to_string(dwcBytes_) + " bytes of DWC";
        if (arcBytes_ > 0) bytes += " (" + std::to_string((dwcBytes_ * 100 + arcBytes_ / 2) / arcBytes_) + "%)";
        lines.push_back(bytes + "; " + std::to_string(larger_) + " DWC(s) larger than their ARC");
    }
    for (std::string& line : listLines()) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> BatchSummary::dryRunLines() const {
    std::vector<std::string> lines{"Dry run: " + std::to_string(converted_) + " archive(s) would be converted, " +
                                   std::to_string(notConverted_) + " NOT, " + std::to_string(skipped_) + " skipped, in " +
                                   directories(directories_) + " - nothing changed"};
    for (std::string& line : listLines()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace batch
