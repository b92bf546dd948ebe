#pragma once
// The lines of a DIR listing in MS-DOS 3.3's layout (US date and time):
//
//    Volume in drive C has no label
//    Directory of  C:\WORK
//
//   .            <DIR>      3-17-87  12:00p
//   FOO      DWC    12345   3-17-87   9:05a
//           2 File(s)  21168128 bytes free
//
// Every entry line is 39 characters; the writer adds the CR LF.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "dos/directory_listing.h"

namespace shell {

// The four header lines: blank, volume, directory, blank. A drive with a
// volume label (a diskette image's) names it: " Volume in drive A is MYDISK".
std::vector<std::string> dirHeader(char drive, const std::string& directory,
                                   const std::optional<std::string>& label = std::nullopt);

// The first two header lines alone, which DIR prints before it finds that a
// directory in its argument is missing.
std::vector<std::string> dirVolumeLines(char drive, const std::optional<std::string>& label = std::nullopt);

// "FOO      DWC    12345   3-17-87   9:05a" in local time. Times before 1980 or
// after 2107, which a DOS directory entry cannot hold, show as the nearest
// one it can.
std::string dirEntryLine(const dos::DirectoryEntry& entry);

// The wide form (DIR /W): "FOO      DWC", 12 characters.
std::string dirWideName(const std::string& dosName);

// "%9u File(s) %9lu bytes free".
std::string dirTrailer(std::size_t count, std::uint64_t freeBytes);

// Free space as a DOS program may see it: at most 999,999,999 bytes.
std::uint64_t clampFreeBytes(std::uint64_t freeBytes);

}  // namespace shell
