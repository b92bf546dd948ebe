#include "batch/dry_run.h"

#include "batch/job_process.h"
#include "conversion/archive_converter.h"
#include "dos/output_folder.h"
#include "services/dos_run_services.h"

namespace batch {

namespace {

// A host directory or diskette image as a drive of its own for as long as
// the object lives.
class DriveOfItsOwn {
public:
    DriveOfItsOwn(dos::Session& session, const std::string& root) : session_(session) {
        const char letter = root.empty() ? 0 : driveOfItsOwn(session);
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

    // "D:", or empty when there is none.
    const std::string& target() const { return target_; }

private:
    dos::Session& session_;
    char letter_ = 0;
    std::string target_;
};

// What a directory's job would convert: its DOS path inside an image drive of the batch, else its own drive's root.
std::string rootOf(const BatchDirectory& directory) {
    if (!directory.dosTarget.empty()) return {};
    return directory.image.empty() ? directory.hostPath : directory.image;
}

// `destination` is where the DWC would go, empty when that directory is not made yet (-o): nothing stands there.
void plan(services::RunServices& services, const std::string& target, const std::string& destination,
          const SelectedArchive& archive, bool skipExisting, ArchiveRecord& record) {
    record.status = ArchiveStatus::toConvert;
    if (destination.empty()) return;
    if (!skipExisting) {
        record.replaced = services.anyMatching(destination + "\\" + archive.baseName + ".DWC");
        return;
    }
    const conversion::ExistingDwc existing = conversion::existingDwc(services, target, destination, archive.baseName);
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
    const DriveOfItsOwn drive(session, rootOf(directory));
    const std::string target = directory.dosTarget.empty() ? drive.target() : directory.dosTarget;
    // -o: the output directory, when it is there, as a drive of its own too.
    const bool outputThere = !directory.output.empty() && dos::placeOfFolder(directory.output).exists;
    const DriveOfItsOwn output(session, outputThere ? directory.output : "");
    const std::string destination = directory.output.empty() ? target : output.target();
    services::DosRunServices services(session);
    for (const SelectedArchive& archive : directory.archives) {
        ArchiveRecord record = archive.record;
        if (target.empty()) {
            record.status = ArchiveStatus::notConverted;
            record.reason = "its directory cannot be read as a drive of its own";
        } else {
            plan(services, target, destination, archive, skipExisting, record);
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace batch
