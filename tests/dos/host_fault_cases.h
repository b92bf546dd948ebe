#pragma once
// One table of host faults, met through the DOS layer's calls directly
// (tests/dos/host_fault_test.cpp) and through the interpreter's commands
// (tests/shell/host_fault_run_test.cpp): each row is the DOS error the layer
// gives and the message the interpreter shows for the same fault, so both
// programs answer alike. Each row runs in a fresh tree of its own
// (makeFaultTree) in a directory of the drive.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dos/dos_error.h"

namespace fault_test {

namespace fs = std::filesystem;

// What the row does: the layer call, and the command that makes the same one.
enum class Operation { read, stage, remove, rename, makeDirectory, writeExisting };

struct HostFault {
    const char* name;
    Operation operation;
    const char* path;            // relative to the row's directory
    dos::DosError error;         // what the layer answers
    const char* command;         // the interpreter's line, in the row's directory
    const char* message;         // what it writes on standard error ("" when it succeeds)
};

inline const HostFault kHostFaults[] = {
    // a read-only file (no owner write permission: the same for root)
    {"read-only file deleted", Operation::remove, "LOCKED.TXT", dos::DosError::accessDenied, "DEL LOCKED.TXT",
     "Access denied"},
    {"read-only file replaced", Operation::stage, "LOCKED.TXT", dos::DosError::accessDenied, "COPY NEW.TXT LOCKED.TXT",
     "File creation error"},
    {"read-only file renamed", Operation::rename, "LOCKED.TXT", dos::DosError::accessDenied, "REN LOCKED.TXT X.TXT",
     "Duplicate file name or File not found"},
    // a read-only directory takes no new entries and gives none up
    {"file made in a read-only directory", Operation::stage, "SHUT\\NEW.TXT", dos::DosError::accessDenied,
     "COPY NEW.TXT SHUT\\NEW.TXT", "File creation error"},
    {"directory made in a read-only directory", Operation::makeDirectory, "SHUT\\SUB", dos::DosError::accessDenied,
     "MD SHUT\\SUB", "Unable to create directory"},
    {"file deleted from a read-only directory", Operation::remove, "SHUT\\IN.TXT", dos::DosError::accessDenied,
     "DEL SHUT\\IN.TXT", "Access denied"},
    // missing paths and files
    {"missing file read", Operation::read, "MISSING.TXT", dos::DosError::fileNotFound, "TYPE MISSING.TXT",
     "File not found"},
    {"file read in a missing directory", Operation::read, "NOPE\\X.TXT", dos::DosError::pathNotFound,
     "TYPE NOPE\\X.TXT", "File not found"},
    {"missing file deleted", Operation::remove, "MISSING.TXT", dos::DosError::fileNotFound, "DEL MISSING.TXT",
     "File not found"},
    {"file made in a missing directory", Operation::stage, "NOPE\\X.TXT", dos::DosError::pathNotFound,
     "COPY NEW.TXT NOPE\\X.TXT", "Invalid directory"},
    {"directory made in a missing directory", Operation::makeDirectory, "NOPE\\SUB", dos::DosError::pathNotFound,
     "MD NOPE\\SUB", "Unable to create directory"},
    // device names are never host files
    {"device as a directory", Operation::makeDirectory, "NUL", dos::DosError::accessDenied, "MD NUL",
     "Unable to create directory"},
    {"device with an extension as a directory", Operation::makeDirectory, "CON.TXT", dos::DosError::accessDenied,
     "MD CON.TXT", "Unable to create directory"},
    {"printer with nothing attached read", Operation::read, "PRN", dos::DosError::driveNotReady, "TYPE PRN",
     "File not found"},
    {"device staged", Operation::stage, "AUX", dos::DosError::accessDenied, "REN NEW.TXT AUX",
     "Duplicate file name or File not found"},
    // a name that exists on the host under another case is that entry
    {"file under another case written", Operation::writeExisting, "FILE.TXT", dos::DosError::none,
     "COPY NEW.TXT FILE.TXT", ""},
    {"directory under another case made again", Operation::makeDirectory, "SUB", dos::DosError::accessDenied,
     "MD SUB", "Unable to create directory"},
    {"file under another case made as a directory", Operation::makeDirectory, "file.txt", dos::DosError::accessDenied,
     "MD file.txt", "Unable to create directory"},
};

inline void writeHostFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline void takeWritePermission(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    chmod(path.c_str(), info.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
}

// The tree every row starts from, in `directory`.
inline void makeFaultTree(const fs::path& directory) {
    writeHostFile(directory / "NEW.TXT", "new");
    writeHostFile(directory / "LOCKED.TXT", "keep");
    takeWritePermission(directory / "LOCKED.TXT");
    writeHostFile(directory / "shut" / "IN.TXT", "in");
    takeWritePermission(directory / "shut");
    writeHostFile(directory / "file.txt", "old");
    fs::create_directories(directory / "Sub");
}

}  // namespace fault_test
