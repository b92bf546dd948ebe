#pragma once
// What the FAT library says about a file or directory of a volume, in the DOS
// layer's terms: its 8.3 name as stored, its DOS attributes, size, packed
// date and time, and first cluster.

#include <cstdint>
#include <string>
#include <vector>

#include "dos_time/dos_time.h"

namespace dos::fat {

// DOS attribute bits of a directory entry.
namespace attribute {
constexpr std::uint8_t readOnly = 0x01;
constexpr std::uint8_t hidden = 0x02;
constexpr std::uint8_t system = 0x04;
constexpr std::uint8_t volumeLabel = 0x08;
constexpr std::uint8_t directory = 0x10;
constexpr std::uint8_t archive = 0x20;
// The bits a program may set on a file: read-only, hidden, system, archive.
constexpr std::uint8_t changeable = readOnly | hidden | system | archive;
}  // namespace attribute

// A DOS date and time as a directory entry packs them (local time).
using DosTimestamp = dos_time::DosDateTime;

struct FatEntry {
    std::string name;                // "README.TXT", "SUB", "." or ".."; bytes as stored, blanks trimmed
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;          // 0 for a directory
    DosTimestamp modified;
    std::uint32_t firstCluster = 0;  // 0: no cluster (an empty file; ".." of a directory in the root)

    bool isDirectory() const { return (attributes & attribute::directory) != 0; }
    bool isReadOnly() const { return (attributes & attribute::readOnly) != 0; }
};

// A place on the volume: the DOS names from the root down ("SUB", "FILE.TXT"),
// as the DOS layer keeps a directory's elements. Empty: the root. Each name is
// folded as DOS folds it (upper case, cut to 8.3) before it is looked up;
// "." and ".." are no names here.
using FatPath = std::vector<std::string>;

}  // namespace dos::fat
