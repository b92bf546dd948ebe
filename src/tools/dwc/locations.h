#pragma once
// Where the archiver's arguments point. Inside a DOS run every argument is a
// DOS path, resolved by the DOS layer (drive, current directory, case and
// aliases, wildcards). Started from a host shell, an argument holding a '/',
// or naming an existing host file, is a host path instead (tools::isHostPath).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/session.h"
#include "tools/common/archive_path.h"

namespace dwc_tool {

// Thrown for a failure the archiver reports in one line and ends with.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file to pack.
struct SourceFile {
    std::string memberName;              // its DOS name, stored in the archive
    std::filesystem::path hostPath;
    std::optional<std::string> dosPath;  // for deleting through the DOS layer
};

class Locations {
public:
    explicit Locations(dos::Session& session) : session_(session) {}

    // The archive NAME names, with ".DWC" added when it has no extension;
    // messages show it by its `name`, as named.
    tools::ArchivePath archive(const std::string& name) const;

    // The ordinary files the patterns match, without the archive itself, in
    // the order found, each once; none when only wildcards were given and
    // they match nothing. Throws ToolError for a file named without wildcards
    // that is not there, or when two files would be stored under the same name.
    std::vector<SourceFile> sources(const std::vector<std::string>& patterns, const tools::ArchivePath& archive) const;

    // Opens a source for reading; throws ToolError with the reason. Safe to
    // call from several threads.
    int openSource(const SourceFile& source) const;

    // Deletes a packed source, honouring DOS's read-only attribute; returns
    // an empty string or the reason it could not.
    std::string deleteSource(const SourceFile& source) const;

private:
    void addDosMatches(const std::string& pattern, std::vector<SourceFile>& found) const;
    dos::Session& session_;
};

}  // namespace dwc_tool
