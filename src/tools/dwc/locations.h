#pragma once
// Where the archiver's arguments point. Inside a DOS run every argument is a
// DOS path, resolved by the DOS layer (drive, current directory, case and
// aliases, wildcards). Started from a host shell, an argument holding a '/',
// or naming an existing host file, is a host path instead (tools::isHostPath),
// which the layer turns into its DOS place once, here.
//
// Every file is then reached through the DOS layer by its DOS name in its
// directory, which the layer finds once (dos::Directory) for all the files
// in it. The session is shared by the packer's threads, so every call on it
// goes through this class, one at a time.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dos/file.h"
#include "dos/session.h"
#include "tools/common/archive_path.h"

namespace tools::dwc {

// A file to pack.
struct SourceFile {
    std::string memberName;  // the name stored in the archive: its host name when the member-name
                             // rule (dos/member_name_rule.h) writes that as it is and it shows under
                             // its own DOS name or is a long name, else its DOS name
    std::string dosPath;     // where it is, its alias included
    std::string directory;   // the DOS path of its directory
    std::string dosName;     // its DOS name there
    std::int64_t modified = 0;
    bool readOnly = false;   // as DOS saw it when it was found
    std::uint64_t size = 0;  // when it was found: how much packing there is to share out
};

class Locations {
public:
    explicit Locations(dos::Session& session) : session_(session) {}

    // The archive NAME names, with ".DWC" added when it has no extension;
    // messages show it by its `name`, as named.
    ArchivePath archive(const std::string& name) const;

    // The ordinary files the patterns match (hidden ones too, such as a
    // ".profile" that an ARC held), without the archive itself, in the order
    // found, each once; none when only wildcards were given and they match
    // nothing. Throws ToolError for a file named without wildcards that is
    // not there, or when two files would be stored under the same name.
    std::vector<SourceFile> sources(const std::vector<std::string>& patterns, const ArchivePath& archive) const;

    // Opens a source for reading; throws ToolError with the reason.
    dos::File openSource(const SourceFile& source) const;
    // A file with no name in the DOS directory `directory`, gone when closed.
    dos::File scratchFile(const std::string& directory) const;

    // Whether DOS lets the file be changed or deleted: empty, or why not
    // ("is read-only", ...). Each directory is asked once.
    std::string whyNotDeletable(const SourceFile& source) const;
    // Deletes a packed source, honouring DOS's read-only attribute; returns
    // an empty string or the reason it could not.
    std::string deleteSource(const SourceFile& source) const;

    // True when DOS sees the file or directory as read-only.
    bool isReadOnly(const std::string& dosPath) const;

private:
    void addDosMatches(const std::string& pattern, std::vector<SourceFile>& found) const;
    void addHostFile(const std::string& hostPath, std::vector<SourceFile>& found) const;
    // The directory of a source, found on first use; the mutex is held.
    const dos::Directory& directoryOf(const SourceFile& source) const;

    dos::Session& session_;
    mutable std::mutex mutex_;  // one call on the session at a time
    mutable std::map<std::string, dos::Directory> directories_;       // by DOS path
    mutable std::map<std::string, bool> directoryTakesNoChanges_;     // by DOS path
};

}  // namespace tools::dwc
