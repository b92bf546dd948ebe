#pragma once
// Test support: Debian's FAT tools as peers of the FAT library. mkfs.fat and
// fsck.fat (dosfstools) make and check images; mcopy, mmd, mdir and mattrib
// (mtools) fill them and read them back. mtools runs with its checks off and
// every setting the tests depend on given in its environment, so no
// configuration file of the machine changes what it does.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace fat_test {

namespace fs = std::filesystem;

// The full path of a program on PATH or in /usr/sbin, /sbin (where
// dosfstools lives), or empty.
fs::path findTool(const std::string& name);

// The names of the peer programs that are missing; empty when all are there.
std::string missingPeers();

#define SKIP_WITHOUT_FAT_PEERS()                                                                   \
    do {                                                                                           \
        if (const std::string missing = fat_test::missingPeers(); !missing.empty()) {              \
            GTEST_SKIP() << "peer programs missing: " << missing << " (install dosfstools, mtools)"; \
        }                                                                                          \
    } while (false)

// The kinds of image the tests make with mkfs.fat.
struct ImageKind {
    std::string name;
    unsigned kilobytes;
    std::vector<std::string> options;  // for mkfs.fat, besides -C image kilobytes
};
const std::vector<ImageKind>& imageKinds();
inline void PrintTo(const ImageKind& kind, std::ostream* out) { *out << kind.name; }
const ImageKind& imageKind(const std::string& name);

// Each throws std::runtime_error with the tool's output when it fails.
void makeImage(const fs::path& image, const ImageKind& kind, const std::string& label = "");
void mcopyIn(const fs::path& image, const fs::path& hostFile, const std::string& dosPath);  // keeps the time
void mmd(const fs::path& image, const std::string& dosPath);
void mattrib(const fs::path& image, const std::string& flags, const std::string& dosPath);  // "+r", "+h" ...
std::string mcopyOut(const fs::path& image, const std::string& dosPath);                   // the file's bytes
void mcopyTree(const fs::path& image, const fs::path& hostDirectory);                        // everything, hidden too

// Every file and directory of the image as mdir shows them ("SUB/", "SUB/X.TXT";
// long names where there are any).
std::set<std::string> mdirPaths(const fs::path& image);

// One line of mdir's listing of a directory.
struct MdirEntry {
    std::string name;  // "NAME.EXT"
    bool isDirectory = false;
    std::uint64_t size = 0;
    std::string stamp;  // "YYYY-MM-DD HH:MM"
};
std::vector<MdirEntry> mdirList(const fs::path& image, const std::string& dosDirectory);
std::uint64_t mdirFreeBytes(const fs::path& image);

// fsck.fat -n: clean when it exits 0 and reports nothing but its summary.
struct FsckVerdict {
    bool clean = false;
    std::string report;
};
FsckVerdict fsck(const fs::path& image);

// Bytes of a test pattern: the same for the same seed and size.
std::string patternBytes(std::size_t size, unsigned seed);

}  // namespace fat_test
