// Fuzzes the FAT library with arbitrary images: opening must refuse or
// succeed; then every directory is walked (to a bounded depth, since a hostile
// directory may contain itself) and every file read, and a few changes are
// made to the image (a copy in memory), after which it is walked again.
// Nothing may crash, hang, leak or touch memory outside the image.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dos/fat/fat_file_reader.h"
#include "dos/fat/fat_file_writer.h"
#include "dos/fat/fat_volume.h"

namespace {

using namespace dos::fat;

constexpr unsigned kMaxDepth = 4;
constexpr std::size_t kMaxEntries = 512;  // per walk, so one input stays quick

void readToEnd(FatVolume& volume, const FatPath& path) {
    auto reader = volume.openForReading(path);
    if (!reader) return;
    std::vector<std::uint8_t> buffer(4096);
    for (int chunk = 0; chunk < 1024; ++chunk) {
        const auto count = reader.value->read(buffer);
        if (!count || count.value == 0) break;
    }
    reader.value->seek(reader.value->size() / 2);
    (void)reader.value->read(buffer);
}

void walk(FatVolume& volume, const FatPath& directory, unsigned depth, std::size_t& budget) {
    auto listed = volume.list(directory);
    if (!listed) return;
    for (const FatEntry& entry : listed.value) {
        if (budget == 0) return;
        --budget;
        if (entry.name.empty() || entry.name == "." || entry.name == "..") continue;
        FatPath inner = directory;
        inner.push_back(entry.name);
        (void)volume.stat(inner);
        if (!entry.isDirectory()) {
            readToEnd(volume, inner);
        } else if (depth > 0) {
            walk(volume, inner, depth - 1, budget);
        }
    }
}

void walkAll(FatVolume& volume) {
    std::size_t budget = kMaxEntries;
    walk(volume, {}, kMaxDepth, budget);
}

// The first subdirectory and the first file of the root, to change.
FatPath firstOf(FatVolume& volume, bool directory) {
    auto listed = volume.list({});
    if (!listed) return {};
    for (const FatEntry& entry : listed.value) {
        if (entry.isDirectory() == directory && !entry.name.empty()) return {entry.name};
    }
    return {};
}

void change(FatVolume& volume) {
    const DosTimestamp stamp{0x5A21, 0x6000};
    const std::vector<std::uint8_t> bytes(3000, 0x5A);
    const FatPath subdirectory = firstOf(volume, true);
    const FatPath file = firstOf(volume, false);

    FatPath inSub = subdirectory;
    inSub.push_back("FUZZ.TMP");
    if (auto writer = volume.create(inSub, attribute::hidden, stamp)) {
        (void)writer.value->write(bytes);
        (void)writer.value->write(bytes);
        (void)writer.value->close();
    }
    if (!file.empty()) {
        (void)volume.rename(inSub, file, ExistingTarget::replace);
        (void)volume.rename(file, {"RENAMED.X"});
        (void)volume.remove({"RENAMED.X"});
    }
    (void)volume.makeDirectory({"NEWDIR"}, stamp);
    if (!subdirectory.empty()) {
        (void)volume.rename(subdirectory, {"NEWDIR", "MOVED"});
        (void)volume.removeDirectory({"NEWDIR", "MOVED"});
        (void)volume.setAttributes({"NEWDIR", "MOVED"}, attribute::readOnly);
    }
    (void)volume.removeDirectory({"NEWDIR"});
    (void)volume.flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryBlockStore store(std::vector<std::uint8_t>(data, data + size));
    auto opening = FatVolume::open(store);
    if (!opening.ok()) return 0;
    FatVolume& volume = *opening.volume;
    (void)volume.freeBytes();
    walkAll(volume);
    change(volume);
    walkAll(volume);
    return 0;
}
