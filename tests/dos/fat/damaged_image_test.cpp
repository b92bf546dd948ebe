// Hostile and damaged images: what is no FAT12/FAT16 volume is refused on
// open with a message saying why; a damaged structure met later (chains with
// loops, clusters out of range, free or bad clusters in a chain, sizes beyond
// their chain, directories without a cluster or holding themselves) is
// dataError with nothing changed. Nothing crashes, loops or reads outside the
// image, and walking, reading and writing the damaged volume always ends.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "dos/fat/volume_geometry.h"
#include "volume_helpers.h"

namespace {

using namespace dos::fat;
using dos::DosError;
using fat_test::pathOf;

// A copy of the basic fixture to damage, with the places the damages need.
struct Image {
    // Declared before geometry because members are initialised in that order and geometry is
    // parsed from these bytes while they are still undamaged. A later change to bytes leaves
    // geometry as it was, so the offsets keep pointing at the right places.
    std::vector<std::uint8_t> bytes = fat_test::fixtureImage("fat12-basic.img");
    VolumeGeometry geometry = *readGeometry(bytes, bytes.size()).geometry;

    // FAT12 packs two entries into three bytes, so entry n begins at byte n + n/2. The two bytes
    // there are read low byte first; an even entry is their low 12 bits, an odd one their high 12.
    // Entry 4 starts at byte 6 and entry 5 at byte 7, sharing that byte.
    std::uint32_t fatEntry(std::uint32_t cluster) const {
        const std::size_t at = geometry.fatOffset(0) + cluster + cluster / 2;
        const std::uint32_t pair = bytes[at] | bytes[at + 1] << 8;
        return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
    }
    // Writes the link into every FAT copy, so the damage never shows up as copies that disagree.
    void setFatEntry(std::uint32_t cluster, std::uint32_t value) {
        for (std::uint32_t copy = 0; copy < geometry.fatCount; ++copy) {
            const std::size_t at = geometry.fatOffset(copy) + cluster + cluster / 2;
            std::uint32_t pair = bytes[at] | bytes[at + 1] << 8;
            // The mask keeps the four bits that belong to the neighbouring entry. Setting entry 5
            // to FF7h over a pair of 0063h gives FF73h: the 3 is the top nibble of entry 4 and
            // survives.
            pair = (cluster & 1) ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0xFFF);
            bytes[at] = static_cast<std::uint8_t>(pair);
            bytes[at + 1] = static_cast<std::uint8_t>(pair >> 8);
        }
    }
    // The slot of `name11` ("DATA    BIN") in the directory at `offset`.
    std::size_t slotOf(std::uint64_t offset, std::size_t size, const std::string& name11) const {
        // Directory entries are 32 bytes long and begin with the name, 8 + 3 characters padded
        // with blanks and without a dot, so `name11` must be given in just that form.
        for (std::size_t at = offset; at < offset + size; at += 32) {
            if (std::equal(name11.begin(), name11.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) return at;
        }
        // Throwing ends the test, where a made-up offset would let a damage land on unrelated
        // bytes.
        throw std::runtime_error("no slot " + name11);
    }
    // The root directory has a fixed region of its own, so its place comes from the geometry and
    // not from a cluster.
    std::size_t rootSlot(const std::string& name11) const {
        return slotOf(geometry.rootOffset(), geometry.rootSize(), name11);
    }
    // The start cluster is a 16-bit number at bytes 26 and 27 of the slot, low byte first.
    std::uint32_t firstCluster(std::size_t slot) const { return bytes[slot + 26] | bytes[slot + 27] << 8; }
    void setFirstCluster(std::size_t slot, std::uint32_t cluster) {
        bytes[slot + 26] = static_cast<std::uint8_t>(cluster);
        bytes[slot + 27] = static_cast<std::uint8_t>(cluster >> 8);
    }
    // The file size takes bytes 28 to 31 of the slot, low byte first. Neither the start cluster
    // nor the FAT is touched, so size and chain can be made to disagree.
    void setSize(std::size_t slot, std::uint32_t size) {
        for (int i = 0; i < 4; ++i) bytes[slot + 28 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    // Searches the first cluster of SUB only, and finds that cluster through the current bytes. A
    // damage that moves SUB must therefore look up its slots beforehand.
    std::size_t subSlot(const std::string& name11) const {
        return slotOf(geometry.clusterOffset(firstCluster(rootSlot("SUB        "))), geometry.clusterSize(), name11);
    }
    // The n-th cluster of DATA.BIN's chain (18 clusters).
    std::uint32_t dataCluster(unsigned n) const {
        // Follows the links as they stand now, with n = 0 giving the first cluster. The damages
        // pass the results as arguments, so both ends of a link are looked up before setFatEntry
        // changes it. There is no check for the end of the chain: n has to stay below 18.
        std::uint32_t cluster = firstCluster(rootSlot("DATA    BIN"));
        for (unsigned i = 0; i < n; ++i) cluster = fatEntry(cluster);
        return cluster;
    }
};

// The operation a table row tries on its damaged volume. moveSubIntoDeep and freeLostClusters take
// no path, so their rows leave it empty.
enum class Probe { read, list, stat, remove, moveSubIntoDeep, freeLostClusters };

// One table row: `damage` edits a new Image, the volume is opened from the result, and `probe` run
// on `path` must return `expected`.
struct Damage {
    std::string name;
    std::function<void(Image&)> damage;
    Probe probe;
    std::string path;
    DosError expected;
};

// Reduces operations with different result types to their DosError, so that one comparison serves
// the whole table.
DosError probe(FatVolume& volume, Probe probe, const std::string& path) {
    switch (probe) {
    case Probe::read: return fat_test::readWhole(volume, path).error;
    case Probe::list: return volume.list(pathOf(path)).error;
    case Probe::stat: return volume.stat(pathOf(path)).error;
    case Probe::remove: return volume.remove(pathOf(path));
    case Probe::moveSubIntoDeep: return volume.rename(pathOf("SUB"), pathOf("SUB/DEEP/MOVED"));
    case Probe::freeLostClusters: return volume.freeLostClusters().error;
    }
    // Each enumerator returns inside the switch; this only gives the function a value on the path
    // behind it.
    return DosError::none;
}

// The damages sit in the FAT and in directory slots and leave the boot sector alone, so opening
// has to succeed and the error must come from the operation itself.
TEST(DamagedImages, DamageIsADataErrorThatChangesNothing) {
    // A loop row links the sixth cluster (index 5) back to the second (index 1), so a walk would
    // repeat indexes 1 to 5 for ever. In the row with the short chain, the end mark FFFh in the
    // fourth cluster's entry leaves 4 of the 18 clusters for an unchanged size.
    const Damage damages[] = {
        {"loop in a file's chain", [](Image& i) { i.setFatEntry(i.dataCluster(5), i.dataCluster(1)); },
         Probe::read, "DATA.BIN", DosError::dataError},
        {"loop in a file's chain, deleted", [](Image& i) { i.setFatEntry(i.dataCluster(5), i.dataCluster(1)); },
         Probe::remove, "DATA.BIN", DosError::dataError},
        {"chain past the last cluster", [](Image& i) { i.setFatEntry(i.dataCluster(3), i.geometry.lastCluster() + 1); },
         Probe::read, "DATA.BIN", DosError::dataError},
        {"chain into a reserved value", [](Image& i) { i.setFatEntry(i.dataCluster(3), 0xFF0); },
         Probe::remove, "DATA.BIN", DosError::dataError},
        {"chain into a free cluster", [](Image& i) { i.setFatEntry(i.dataCluster(3), 0); },
         Probe::read, "DATA.BIN", DosError::dataError},
        {"chain into cluster 1", [](Image& i) { i.setFatEntry(i.dataCluster(3), 1); },
         Probe::read, "DATA.BIN", DosError::dataError},
        {"chain into a bad cluster", [](Image& i) { i.setFatEntry(i.dataCluster(3), 0xFF7); },
         Probe::read, "DATA.BIN", DosError::dataError},
        {"chain shorter than the size", [](Image& i) { i.setFatEntry(i.dataCluster(3), 0xFFF); },
         Probe::read, "DATA.BIN", DosError::dataError},
        {"size far beyond the chain", [](Image& i) { i.setSize(i.rootSlot("DATA    BIN"), 0xFFFFFFFF); },
         Probe::read, "DATA.BIN", DosError::dataError},
        {"file starts at cluster 1", [](Image& i) { i.setFirstCluster(i.rootSlot("DATA    BIN"), 1); },
         Probe::read, "DATA.BIN", DosError::dataError},
        {"file starts past the last cluster", [](Image& i) { i.setFirstCluster(i.rootSlot("DATA    BIN"), 4000); },
         Probe::remove, "DATA.BIN", DosError::dataError},
        {"non-empty file without a cluster", [](Image& i) { i.setFirstCluster(i.rootSlot("DATA    BIN"), 0); },
         Probe::read, "DATA.BIN", DosError::dataError},
        {"directory past the last cluster", [](Image& i) { i.setFirstCluster(i.rootSlot("SUB        "), 4000); },
         Probe::list, "SUB", DosError::dataError},
        {"file in a directory past the last cluster",
         [](Image& i) { i.setFirstCluster(i.rootSlot("SUB        "), 4000); }, Probe::stat, "SUB/INNER.TXT",
         DosError::dataError},
        {"directory chain looping on itself",
         [](Image& i) { i.setFatEntry(i.firstCluster(i.rootSlot("SUB        ")), i.firstCluster(i.rootSlot("SUB        "))); },
         Probe::list, "SUB", DosError::dataError},
        {"directory without a cluster", [](Image& i) { i.setFirstCluster(i.rootSlot("SUB        "), 0); },
         Probe::list, "SUB", DosError::dataError},
        {"directory without a cluster, removed", [](Image& i) { i.setFirstCluster(i.subSlot("DEEP       "), 0); },
         Probe::stat, "SUB/DEEP/X.DAT", DosError::dataError},
        // A directory that holds itself is no error to list (its entries are
        // those of its target), but nothing may be moved into itself by it.
        {"directory holding its parent",
         [](Image& i) { i.setFirstCluster(i.subSlot("DEEP       "), i.firstCluster(i.rootSlot("SUB        "))); },
         Probe::list, "SUB/DEEP/DEEP/DEEP", DosError::none},
        {"directory holding its parent, moved into it",
         [](Image& i) { i.setFirstCluster(i.subSlot("DEEP       "), i.firstCluster(i.rootSlot("SUB        "))); },
         Probe::moveSubIntoDeep, "", DosError::accessDenied},
        // Lost clusters are freed only where every chain can be followed.
        {"loop in a file's chain, lost clusters freed",
         [](Image& i) { i.setFatEntry(i.dataCluster(5), i.dataCluster(1)); }, Probe::freeLostClusters, "",
         DosError::dataError},
        {"two files sharing a chain, lost clusters freed",
         [](Image& i) { i.setFirstCluster(i.subSlot("INNER   TXT"), i.dataCluster(10)); }, Probe::freeLostClusters, "",
         DosError::dataError},
        {"directory holding its parent, lost clusters freed",
         [](Image& i) { i.setFirstCluster(i.subSlot("DEEP       "), i.firstCluster(i.rootSlot("SUB        "))); },
         Probe::freeLostClusters, "", DosError::dataError},
        {"directory without a cluster, lost clusters freed",
         [](Image& i) { i.setFirstCluster(i.rootSlot("SUB        "), 0); }, Probe::freeLostClusters, "",
         DosError::dataError},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Built anew for each row, so damages do not add up.
        Image image;
        d.damage(image);
        auto opened = fat_test::openBytes(image.bytes);
        ASSERT_TRUE(opened.volume);
        EXPECT_EQ(probe(*opened.volume, d.probe, d.path), d.expected);
        // The comparison is with the bytes after the damage, not with the fixture: a refused
        // operation may neither repair nor worsen what it found.
        if (d.expected != DosError::none) {
            EXPECT_TRUE(opened.store->bytes() == image.bytes) << "the image changed";
        }
    }
}

// Results of the changes are discarded, since which of them succeed depends on the damage; what
// counts is that each call returns. The last two damages give every cluster a non-zero entry, so
// no cluster is free and the writes also meet a full volume.
TEST(DamagedImages, EveryWalkAndEveryChangeOnADamagedImageEnds) {
    // Each damage of the table above and a few more at once, then everything
    // a program might do: walk, read, write, delete, move.
    const std::vector<std::function<void(Image&)>> damages = {
        [](Image& i) { i.setFatEntry(i.dataCluster(5), i.dataCluster(1)); },
        [](Image& i) { i.setFatEntry(i.dataCluster(2), 0); },
        [](Image& i) { i.setFirstCluster(i.subSlot("DEEP       "), i.firstCluster(i.rootSlot("SUB        "))); },
        [](Image& i) { i.setFirstCluster(i.subSlot("INNER   TXT"), i.firstCluster(i.rootSlot("DATA    BIN"))); },
        [](Image& i) { i.setFatEntry(i.firstCluster(i.rootSlot("SUB        ")), i.dataCluster(0)); },
        [](Image& i) { for (std::uint32_t c = 2; c <= i.geometry.lastCluster(); ++c) i.setFatEntry(c, c); },
        [](Image& i) { for (std::uint32_t c = 2; c <= i.geometry.lastCluster(); ++c) i.setFatEntry(c, 2); },
    };
    // The damages here have no names, so the trace counts them from 1 in table order.
    unsigned number = 0;
    for (const auto& damage : damages) {
        SCOPED_TRACE("damage " + std::to_string(++number));
        Image image;
        damage(image);
        auto opened = fat_test::openBytes(image.bytes);
        ASSERT_TRUE(opened.volume);
        FatVolume& volume = *opened.volume;
        fat_test::walkEverything(volume);
        (void)fat_test::writeWhole(volume, "NEW.BIN", std::string(5000, 'x'));
        (void)fat_test::writeWhole(volume, "SUB/DEEP/NEW.BIN", std::string(700, 'y'));
        (void)volume.makeDirectory(pathOf("SUB/NEWDIR"), {});
        (void)volume.remove(pathOf("DATA.BIN"));
        (void)volume.remove(pathOf("SUB/INNER.TXT"));
        (void)volume.rename(pathOf("SUB/DEEP"), pathOf("DEEP"));
        (void)volume.removeDirectory(pathOf("DEEP"));
        // Walks again because the changes may have built new entries and chains on top of the
        // damaged ones.
        fat_test::walkEverything(volume);
        // A free count that wrapped below zero would be a huge unsigned number and fail here.
        EXPECT_LE(volume.freeBytes(), volume.totalBytes());
    }
}

// `bytes` is a function, so an image is built only when its row is run.
struct Refusal {
    std::string name;
    std::function<std::vector<std::uint8_t>()> bytes;
    std::string reason;  // part of the message
};

TEST(DamagedImages, WhatIsNoFatVolumeIsRefusedWithAReason) {
    // Makes an image builder from a change to the good fixture. `change` is captured by value
    // because the parameter is gone by the time the builder runs.
    const auto patched = [](std::function<void(std::vector<std::uint8_t>&)> change) {
        return [change] {
            auto bytes = fat_test::fixtureImage("fat12-basic.img");
            change(bytes);
            return bytes;
        };
    };
    // The patched offsets are boot sector fields: 11 and 12 bytes per sector, 13 sectors per
    // cluster, 21 the media byte, 22 and 23 the 16-bit sectors per FAT. FAT32 keeps that last
    // field zero, so clearing it makes the sector look like FAT32. The rows of zeros and text are
    // long enough not to be refused as too short.
    const Refusal refusals[] = {
        {"truncated image", patched([](auto& b) { b.resize(b.size() / 2); }), "shorter than its volume"},
        {"zero sectors per cluster", patched([](auto& b) { b[13] = 0; }), "sectors per cluster 0"},
        {"zero bytes per sector", patched([](auto& b) { b[11] = b[12] = 0; }), "bytes per sector 0"},
        {"FAT32 boot sector", patched([](auto& b) { b[22] = b[23] = 0; }), "FAT32"},
        {"no media byte", patched([](auto& b) { b[21] = 0x12; }), "media byte 12h"},
        {"zeros", [] { return std::vector<std::uint8_t>(40960, 0); }, "not a FAT12 or FAT16 image"},
        {"text", [] {
             const std::string text(40960, 'a');
             return std::vector<std::uint8_t>(text.begin(), text.end());
         }, "not a FAT12 or FAT16 image"},
        {"random bytes", [] {
             // With a fixed seed this generator yields the same sequence everywhere, so the row
             // cannot pass on one run and fail on the next.
             std::mt19937 generator(14);
             std::vector<std::uint8_t> bytes(368640);
             for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
             return bytes;
         }, "not a FAT12 or FAT16 image"},
        {"empty", [] { return std::vector<std::uint8_t>(); }, "too short"},
        {"100 bytes", [] { return std::vector<std::uint8_t>(100, 0xF8); }, "too short"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        MemoryBlockStore store(refusal.bytes());
        const auto opening = FatVolume::open(store);
        EXPECT_FALSE(opening.ok());
        // Every refusal has the same error code, so only the message shows that the image was
        // turned down for the intended reason.
        EXPECT_EQ(opening.error, DosError::unknownMedia);
        EXPECT_NE(opening.message.find(refusal.reason), std::string::npos) << opening.message;
    }
}

}  // namespace
