#include "batch/directory_records.h"

#include <unordered_map>
#include <unordered_set>

#include "batch/output_tree.h"

namespace batch {

std::vector<ArchiveRecord> directoryRecords(const BatchDirectory& directory, const std::vector<JobReport>& reports,
                                            const std::string& reasonForTheRest) {
    // Each archive's best record by its ARC's name: one a job ran over one it did not get to.
    std::unordered_map<std::string, const ArchiveRecord*> ran, unreached;
    std::vector<const ArchiveRecord*> found;  // in the jobs' order, for what the walk did not find
    for (const JobReport& report : reports) {
        for (const ArchiveRecord& record : report.archives) {
            ran.emplace(record.arcName, &record);
            found.push_back(&record);
        }
        for (const ArchiveRecord& record : report.unreached) {
            unreached.emplace(record.arcName, &record);
            found.push_back(&record);
        }
    }
    const auto best = [&](const std::string& arcName) -> const ArchiveRecord* {
        if (const auto it = ran.find(arcName); it != ran.end()) return it->second;
        if (const auto it = unreached.find(arcName); it != unreached.end()) return it->second;
        return nullptr;
    };

    std::vector<ArchiveRecord> records;
    std::unordered_set<std::string> told;
    for (const SelectedArchive& archive : directory.archives) {
        told.insert(archive.record.arcName);
        if (const ArchiveRecord* record = best(archive.record.arcName)) {
            records.push_back(*record);
            continue;
        }
        ArchiveRecord record = archive.record;
        record.status = ArchiveStatus::notConverted;
        record.reason = reasonForTheRest;
        records.push_back(std::move(record));
    }
    // What the jobs found that the walk did not (an archive made meanwhile).
    for (const ArchiveRecord* record : found)
        if (told.insert(record->arcName).second) records.push_back(*best(record->arcName));
    for (ArchiveRecord& record : records) {
        record.directory = placeIn(directory, "");
        record.dwcDirectory = dwcDirectoryOf(directory);
    }
    return records;
}

}  // namespace batch
