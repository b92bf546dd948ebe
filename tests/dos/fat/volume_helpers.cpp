/*
 * Gives the tests volumes to work on and moves whole files through them. An opened volume travels
 * together with its block store, which it goes on using, whether that store is a file or a byte
 * vector. Reading and writing go through the volume's own reader and writer in chunks, so callers
 * choose how requests fall across sectors and clusters. Setting a FAT entry instead bypasses the
 * volume and rewrites the image file directly. Failed opens are recorded as test failures, but the
 * helper still returns to its caller.
 */
#include "volume_helpers.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fat_test {

using namespace dos::fat;
using dos::DosError;

FatPath pathOf(const std::string& text) {
    FatPath path;
    std::string element;
    // The added slash ends the last element, so no separate flush is needed. Empty elements are
    // dropped: "/SUB//X.TXT" gives SUB and X.TXT.
    for (char c : text + "/") {
        if (c == '/' || c == '\\') {
            if (!element.empty()) path.push_back(element);
            element.clear();
        } else {
            element += c;
        }
    }
    return path;
}

OpenImage openImage(const std::filesystem::path& image, bool writable) {
    OpenImage opened;
    auto store = FileBlockStore::open(image, writable);
    EXPECT_TRUE(store.ok()) << image << ": " << dos::describe(store.error);
    // The expectation above does not leave the function, so this return does, with both pointers
    // null.
    if (!store) return opened;
    // The store moves into the result before the volume is opened on it. It lives on the heap, so
    // its address stays the same when the result is returned.
    opened.store = std::move(store.value);
    auto opening = FatVolume::open(*opened.store);
    EXPECT_TRUE(opening.ok()) << image << ": " << opening.message;
    opened.volume = std::move(opening.volume);
    return opened;
}

MemoryVolume openBytes(std::vector<std::uint8_t> bytes, bool writable) {
    MemoryVolume opened;
    opened.store = std::make_unique<MemoryBlockStore>(std::move(bytes), writable);
    auto opening = FatVolume::open(*opened.store);
    EXPECT_TRUE(opening.ok()) << opening.message;
    opened.volume = std::move(opening.volume);
    return opened;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty vector,
    // not an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void setFatEntry(const std::filesystem::path& image, std::uint32_t cluster, std::uint32_t value,
                 std::optional<std::uint32_t> copy) {
    std::vector<std::uint8_t> bytes = fileBytes(image);
    const auto geometry = readGeometry(bytes, bytes.size()).geometry;
    // A failed assertion returns only from this helper, before anything is written to the image.
    ASSERT_TRUE(geometry);
    const bool fat12 = geometry->type == FatType::fat12;
    for (std::uint32_t each = 0; each < geometry->fatCount; ++each) {
        if (copy && *copy != each) continue;
        // A FAT12 entry takes a byte and a half, so cluster 5 starts at byte 5 + 2 = 7; a FAT16
        // entry takes two. The cluster is not range-checked, so it must lie within the FAT.
        const std::size_t at = geometry->fatOffset(each) + (fat12 ? cluster + cluster / 2 : std::size_t{cluster} * 2);
        std::uint32_t pair = fat12 ? (bytes[at] | bytes[at + 1] << 8) : 0;
        // Two FAT12 entries share a byte, and the neighbour's four bits must survive. An odd
        // cluster owns the upper 12 bits of the pair, an even one the lower 12.
        if (fat12) pair = (cluster & 1) ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0xFFF);
        else pair = value;
        bytes[at] = static_cast<std::uint8_t>(pair);
        bytes[at + 1] = static_cast<std::uint8_t>(pair >> 8);
    }
    std::ofstream(image, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                    static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> fixtureImage(const std::string& name) {
    return fileBytes(std::filesystem::path(KAVREN_FIXTURES_DIR) / "fat" / name);
}

std::size_t walkEverything(FatVolume& volume, const FatPath& directory, unsigned depth) {
    auto listed = volume.list(directory);
    if (!listed) return 0;
    std::size_t met = 0;
    for (const FatEntry& entry : listed.value) {
        // The dot entries lead back to this directory and its parent, so following them would walk
        // the same ground again.
        if (entry.name == "." || entry.name == ".." || entry.name.empty()) continue;
        ++met;
        FatPath inner = directory;
        inner.push_back(entry.name);
        (void)volume.stat(inner);
        if (entry.isDirectory()) {
            if (depth > 0) met += walkEverything(volume, inner, depth - 1);
        } else {
            (void)readWhole(volume, inner, 1000);
        }
    }
    return met;
}

dos::Result<std::string> readWhole(FatVolume& volume, const std::string& path, std::size_t chunk) {
    return readWhole(volume, pathOf(path), chunk);
}

dos::Result<std::string> readWhole(FatVolume& volume, const FatPath& path, std::size_t chunk) {
    auto reader = volume.openForReading(path);
    if (!reader) return reader.error;
    std::string bytes;
    std::vector<std::uint8_t> buffer(chunk);
    while (true) {
        const auto count = reader.value->read(buffer);
        if (!count) return count.error;
        // A count of zero marks the end of the file; a shorter chunk does not.
        if (count.value == 0) break;
        bytes.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count.value));
    }
    return bytes;
}

DosError writeWhole(FatVolume& volume, const std::string& path, const std::string& bytes, std::size_t chunk,
                    std::uint8_t attributes, DosTimestamp stamp) {
    auto writer = volume.create(pathOf(path), attributes, stamp);
    if (!writer) return writer.error;
    DosError error = DosError::none;
    // Stops at the first failed write. 3000 bytes in chunks of 700 make four full writes and one
    // of 200; an empty string makes none but still creates the file. `chunk` must be above zero,
    // or `done` never advances.
    for (std::size_t done = 0; done < bytes.size() && error == DosError::none; done += chunk) {
        const std::size_t count = std::min(chunk, bytes.size() - done);
        error = writer.value->write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + done, count));
    }
    // The writer is closed even after a failed write, and the write's error takes precedence over
    // the close's.
    const DosError closed = writer.value->close();
    return error != DosError::none ? error : closed;
}

}  // namespace fat_test
