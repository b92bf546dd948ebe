#pragma once
// Test support: the FAT library on an image file or on bytes in memory, and
// whole files written and read through it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/fat/fat_file_reader.h"
#include "dos/fat/fat_file_writer.h"
#include "dos/fat/fat_volume.h"
#include "dos/fat/file_block_store.h"

namespace fat_test {

// "SUB/X.TXT" (or with backslashes) as path elements; "" is the root.
dos::fat::FatPath pathOf(const std::string& text);

// A volume over an image file, with the store it reads.
struct OpenImage {
    std::unique_ptr<dos::fat::FileBlockStore> store;
    std::unique_ptr<dos::fat::FatVolume> volume;
};
// Opens an image that must be a volume (fails the test otherwise).
OpenImage openImage(const std::filesystem::path& image, bool writable = true);

// A volume over bytes in memory.
struct MemoryVolume {
    std::unique_ptr<dos::fat::MemoryBlockStore> store;
    std::unique_ptr<dos::fat::FatVolume> volume;
};
MemoryVolume openBytes(std::vector<std::uint8_t> bytes, bool writable = true);
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path);

// Sets the FAT entry of `cluster` in an image file by hand (FAT12 or FAT16),
// in every FAT copy or, with `copy`, in that one alone: damage, or what a
// program killed between two copies leaves.
void setFatEntry(const std::filesystem::path& image, std::uint32_t cluster, std::uint32_t value,
                 std::optional<std::uint32_t> copy = std::nullopt);

// The bytes of an image of tests/fixtures/fat ("fat12-basic.img").
std::vector<std::uint8_t> fixtureImage(const std::string& name);

// Every file and directory below `directory`, depth first, at most `depth`
// levels down (a hostile image's directories may contain themselves), each
// file read to its end; the number of entries met. Stops at nothing: errors
// are what a damaged image gives, and this only shows that every walk ends.
std::size_t walkEverything(dos::fat::FatVolume& volume, const dos::fat::FatPath& directory = {},
                           unsigned depth = 6);

// Reads a whole file in chunks of `chunk` bytes; the error of the open or of
// the first read that fails.
dos::Result<std::string> readWhole(dos::fat::FatVolume& volume, const std::string& path, std::size_t chunk = 4096);
dos::Result<std::string> readWhole(dos::fat::FatVolume& volume, const dos::fat::FatPath& path,
                                   std::size_t chunk = 4096);

// Creates (or truncates) a file and writes `bytes` in chunks of `chunk`; the
// first error, of a write or of the close.
dos::DosError writeWhole(dos::fat::FatVolume& volume, const std::string& path, const std::string& bytes,
                         std::size_t chunk = 4096, std::uint8_t attributes = 0,
                         dos::fat::DosTimestamp stamp = {0x5A21, 0x6000});

}  // namespace fat_test
