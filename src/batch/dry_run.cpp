#include "batch/dry_run.h"

#include "batch/job_process.h"
#include "conversion/archive_converter.h"
#include "services/dos_run_services.h"

namespace batch {

namespace {

// The directory as a drive of its own for as long as the object lives (its
// DOS path when it is one inside an image drive of the batch).
class DriveOfItsOwn {
public:
    DriveOfItsOwn(dos::Session& session, const BatchDirectory& directory) : session_(session) {
        if (!directory.dosTarget.empty()) {
            target_ = directory.dosTarget;
            return;
        }
        const std::string& root = directory.image.empty() ? directory.hostPath : directory.image;
        const char letter = driveOfItsOwn(session);
        if (letter == 0) return;
        if (session.substituteDrive(letter, root) != dos::DosError::none) return;
        letter_ = letter;
        target_ = std::string(1, letter) + ":";
    }
    ~DriveOfItsOwn() {
        if (letter_ != 0) (void)session_.substituteDrive(letter_, "");
    }
    DriveOfItsOwn(const DriveOfItsOwn&) = delete;
    DriveOfItsOwn& operator=(const DriveOfItsOwn&) = delete;

    // "D:", or empty when the directory cannot be read so.
    const std::string& target() const { return target_; }

private:
    dos::Session& session_;
    char letter_ = 0;
    std::string target_;
};

void plan(services::RunServices& services, const std::string& target, const SelectedArchive& archive, bool skipExisting,
          ArchiveRecord& record) {
    record.status = ArchiveStatus::toConvert;
    if (!skipExisting) {
        record.replaced = services.anyMatching(target + "\\" + archive.baseName + ".DWC");
        return;
    }
    const conversion::ExistingDwc existing = conversion::existingDwc(services, target, target, archive.baseName);
    switch (existing.kind) {
        case conversion::ExistingDwc::Kind::none: break;
        case conversion::ExistingDwc::Kind::holdsTheArcsMembers:
            record.status = ArchiveStatus::skipped;
            record.members = existing.members;
            break;
        case conversion::ExistingDwc::Kind::other:
            record.status = ArchiveStatus::inTheWay;
            record.reason = record.dwcName + " is in the way, and would be left as it is (" + existing.difference + ")";
            break;
    }
}

}  // namespace

std::vector<ArchiveRecord> dryRunOf(dos::Session& session, const BatchDirectory& directory, bool skipExisting) {
    std::vector<ArchiveRecord> records;
    const DriveOfItsOwn drive(session, directory);
    services::DosRunServices services(session);
    for (const SelectedArchive& archive : directory.archives) {
        ArchiveRecord record = archive.record;
        if (drive.target().empty()) {
            record.status = ArchiveStatus::notConverted;
            record.reason = "its directory cannot be read as a drive of its own";
        } else {
            plan(services, drive.target(), archive, skipExisting, record);
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace batch
