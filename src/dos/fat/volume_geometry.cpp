/*
 * Turns the first bytes of an image into a checked volume layout, or into a sentence saying why
 * there is none. The BPB is decoded and its fields are tested one by one; only when that route
 * fails is the table of diskettes without a BPB tried. Both routes end in complete, which derives
 * the cluster count and the FAT type and checks that the parts fit each other and the image. No
 * state is kept between calls.
 */
#include "dos/fat/volume_geometry.h"

#include <bit>

#include "dos/fat/little_endian.h"

namespace dos::fat {

namespace {

constexpr std::uint32_t kMaxFat12Clusters = 4084;   // Microsoft: fewer than 4085 clusters is FAT12
constexpr std::uint32_t kMaxFat16Clusters = 65524;  // fewer than 65525 is FAT16
constexpr std::uint32_t kMaxClusterSize = 65536;

// The BPB fields, as stored from offset 11 of the boot sector.
struct Bpb {
    std::uint32_t bytesPerSector, sectorsPerCluster, reservedSectors, fatCount, rootEntries;
    std::uint32_t totalSectors16, media, sectorsPerFat16, totalSectors32;
};

// Reads as far as byte 35, so `boot` must be at least 36 bytes long; readGeometry has already
// insisted on 512.
Bpb bpbOf(std::span<const std::uint8_t> boot) {
    return {readLe16(boot, 11), boot[13], readLe16(boot, 14), boot[16], readLe16(boot, 17),
            readLe16(boot, 19), boot[21], readLe16(boot, 22), readLe32(boot, 32)};
}

bool isPowerOfTwo(std::uint32_t value) { return std::has_single_bit(value); }

bool isMediaByte(std::uint32_t media) { return media == 0xF0 || (media >= 0xF8 && media <= 0xFF); }

std::string number(std::uint64_t value) { return std::to_string(value); }

std::string hexByte(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[(value >> 4) & 0xF], kDigits[value & 0xF], 'h'};
}

GeometryReading refuse(std::string problem) { return {std::nullopt, std::move(problem)}; }

// The derived parts of a geometry whose BPB fields are set: the cluster count
// and the FAT type, and whether it all fits.
GeometryReading complete(VolumeGeometry geometry, std::uint64_t imageSize) {
    // Rounded up to whole sectors: 112 entries take 3584 bytes, exactly 7 sectors of 512, while
    // 100 entries take 3200 bytes and still use 7.
    const std::uint64_t rootSectors =
        (geometry.rootSize() + geometry.bytesPerSector - 1) / geometry.bytesPerSector;
    const std::uint64_t metaSectors = std::uint64_t{geometry.reservedSectors} +
                                      std::uint64_t{geometry.fatCount} * geometry.sectorsPerFat + rootSectors;
    // Also keeps the unsigned subtraction below from wrapping round.
    if (metaSectors >= geometry.totalSectors) {
        return refuse("no room for data: " + number(geometry.totalSectors) + " sectors, of which " +
                      number(metaSectors) + " hold the boot sector, FATs and root directory");
    }
    // Sectors left over that do not fill a cluster are dropped. A 360 KB diskette has 720 sectors,
    // of which 1 + 2 * 2 + 7 = 12 are metadata, so 708 / 2 = 354 clusters.
    const std::uint64_t clusters = (geometry.totalSectors - metaSectors) / geometry.sectorsPerCluster;
    if (clusters == 0) return refuse("no room for data: not one whole cluster after the root directory");
    if (clusters > kMaxFat16Clusters) {
        return refuse("a FAT32 volume (" + number(clusters) + " clusters): only FAT12 and FAT16 are supported");
    }
    geometry.clusterCount = static_cast<std::uint32_t>(clusters);
    geometry.type = clusters <= kMaxFat12Clusters ? FatType::fat12 : FatType::fat16;
    // Compared in bits because a FAT12 entry is one and a half bytes. The 2 added stands for the
    // reserved entries before cluster 2: 354 clusters need 356 * 12 = 4272 bits, or 534 bytes,
    // which is more than one 512-byte sector holds.
    const std::uint64_t entryBits = geometry.type == FatType::fat12 ? 12 : 16;
    if (geometry.fatSize() * 8 < (clusters + 2) * entryBits) {
        return refuse("the FAT (" + number(geometry.fatSize()) + " bytes) is too small for " + number(clusters) +
                      " clusters");
    }
    // Only a short image is refused; bytes after the end of the volume are accepted.
    if (geometry.volumeSize() > imageSize) {
        return refuse("the image is shorter than its volume (" + number(imageSize) + " of " +
                      number(geometry.volumeSize()) + " bytes)");
    }
    return {geometry, {}};
}

// The sector and cluster sizes must be checked before complete runs, since it divides by both.
GeometryReading fromBpb(const Bpb& bpb, std::uint64_t imageSize) {
    if (bpb.bytesPerSector < 512 || bpb.bytesPerSector > 4096 || !isPowerOfTwo(bpb.bytesPerSector)) {
        return refuse("bytes per sector " + number(bpb.bytesPerSector) +
                      " (must be a power of two from 512 to 4096)");
    }
    if (bpb.sectorsPerCluster == 0 || !isPowerOfTwo(bpb.sectorsPerCluster)) {
        return refuse("sectors per cluster " + number(bpb.sectorsPerCluster) + " (must be a power of two)");
    }
    // The product cannot overflow: after the checks above it is at most 4096 * 128 = 524288.
    if (bpb.bytesPerSector * bpb.sectorsPerCluster > kMaxClusterSize) {
        return refuse("clusters of " + number(bpb.bytesPerSector * bpb.sectorsPerCluster) +
                      " bytes (at most 65536)");
    }
    if (bpb.reservedSectors == 0) return refuse("no reserved sector for the boot sector");
    if (bpb.fatCount != 1 && bpb.fatCount != 2) return refuse(number(bpb.fatCount) + " FATs (must be 1 or 2)");
    if (!isMediaByte(bpb.media)) return refuse("media byte " + hexByte(bpb.media) + " (must be F0h or F8h-FFh)");
    // A FAT32 boot sector stores 0 in this 16-bit field and keeps its FAT size elsewhere.
    if (bpb.sectorsPerFat16 == 0) return refuse("a FAT32 volume: only FAT12 and FAT16 are supported");
    if (bpb.rootEntries == 0) return refuse("no root directory entries");
    // The 16-bit total wins when it is set; 0 there means the count is in the 32-bit field.
    const std::uint32_t totalSectors = bpb.totalSectors16 != 0 ? bpb.totalSectors16 : bpb.totalSectors32;
    if (totalSectors == 0) return refuse("a total of 0 sectors");

    VolumeGeometry geometry;
    geometry.bytesPerSector = bpb.bytesPerSector;
    geometry.sectorsPerCluster = bpb.sectorsPerCluster;
    geometry.reservedSectors = bpb.reservedSectors;
    geometry.fatCount = bpb.fatCount;
    geometry.rootEntries = bpb.rootEntries;
    geometry.totalSectors = totalSectors;
    geometry.sectorsPerFat = bpb.sectorsPerFat16;
    geometry.media = static_cast<std::uint8_t>(bpb.media);
    return complete(geometry, imageSize);
}

// The diskettes of DOS 1.x, whose boot sector has no BPB: known by their size
// and by the media byte that starts the FAT.
struct OldDiskette {
    std::uint64_t size;
    std::uint8_t media;
    std::uint32_t sectorsPerCluster, rootEntries, sectorsPerFat;
};
constexpr OldDiskette kOldDiskettes[] = {
    {160 * 1024, 0xFE, 1, 64, 1},   // single-sided, 8 sectors per track
    {180 * 1024, 0xFC, 1, 64, 2},   // single-sided, 9 sectors per track
    {320 * 1024, 0xFF, 2, 112, 1},  // double-sided, 8 sectors per track
    {360 * 1024, 0xFD, 2, 112, 2},  // double-sided, 9 sectors per track
};

std::optional<VolumeGeometry> oldDiskette(std::span<const std::uint8_t> head, std::uint64_t imageSize) {
    // The test below reads bytes 512 to 514, beyond the 512 bytes that readGeometry demands.
    if (head.size() < kGeometryHeadSize) return std::nullopt;
    for (const OldDiskette& diskette : kOldDiskettes) {
        if (imageSize != diskette.size || head[512] != diskette.media || head[513] != 0xFF || head[514] != 0xFF) {
            continue;
        }
        // Fields not set here keep their defaults: 512-byte sectors, one reserved sector and two
        // FATs. That is why the first FAT was looked for at byte 512.
        VolumeGeometry geometry;
        geometry.sectorsPerCluster = diskette.sectorsPerCluster;
        geometry.rootEntries = diskette.rootEntries;
        geometry.totalSectors = static_cast<std::uint32_t>(diskette.size / 512);
        geometry.sectorsPerFat = diskette.sectorsPerFat;
        geometry.media = diskette.media;
        return complete(geometry, imageSize).geometry;
    }
    return std::nullopt;
}

}  // namespace

std::uint64_t VolumeGeometry::dataOffset() const {
    // Must round as complete does, or cluster 2 would start at a different sector from the one the
    // cluster count assumes.
    const std::uint64_t rootBytes = (rootSize() + bytesPerSector - 1) / bytesPerSector * bytesPerSector;
    return rootOffset() + rootBytes;
}

GeometryReading readGeometry(std::span<const std::uint8_t> head, std::uint64_t imageSize) {
    if (head.size() < 512 || imageSize < 512) {
        return refuse("not a FAT12 or FAT16 image: too short for a boot sector");
    }
    GeometryReading reading = fromBpb(bpbOf(head), imageSize);
    if (reading.geometry) return reading;
    if (auto old = oldDiskette(head, imageSize)) return {old, {}};
    // The reason given is the one found in the BPB, even when the diskette table was tried as
    // well.
    reading.problem = "not a FAT12 or FAT16 image: " + reading.problem;
    return reading;
}

}  // namespace dos::fat
