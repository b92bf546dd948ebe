#pragma once
// Where the parts of a FAT12 or FAT16 volume lie, as its boot sector
// describes them (or, for a DOS 1.x diskette without a BPB, as its size and
// media byte do), and the checks that decide whether some bytes are such a
// volume at all.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dos::fat {

enum class FatType { fat12, fat16 };

struct VolumeGeometry {
    std::uint32_t bytesPerSector = 512;
    std::uint32_t sectorsPerCluster = 1;
    std::uint32_t reservedSectors = 1;
    std::uint32_t fatCount = 2;
    std::uint32_t rootEntries = 0;
    std::uint32_t totalSectors = 0;
    std::uint32_t sectorsPerFat = 0;
    std::uint8_t media = 0;
    FatType type = FatType::fat12;
    std::uint32_t clusterCount = 0;  // data clusters, numbered 2 .. clusterCount + 1

    std::uint32_t clusterSize() const { return bytesPerSector * sectorsPerCluster; }
    std::uint32_t lastCluster() const { return clusterCount + 1; }
    std::uint64_t fatOffset(std::uint32_t copy) const {
        return (std::uint64_t{reservedSectors} + std::uint64_t{copy} * sectorsPerFat) * bytesPerSector;
    }
    std::uint64_t fatSize() const { return std::uint64_t{sectorsPerFat} * bytesPerSector; }
    std::uint64_t rootOffset() const { return fatOffset(fatCount); }
    std::uint64_t rootSize() const { return std::uint64_t{rootEntries} * 32; }
    std::uint64_t dataOffset() const;
    // Where a data cluster (2 .. lastCluster()) starts.
    std::uint64_t clusterOffset(std::uint32_t cluster) const {
        return dataOffset() + std::uint64_t{cluster - 2} * clusterSize();
    }
    std::uint64_t volumeSize() const { return std::uint64_t{totalSectors} * bytesPerSector; }
};

struct GeometryReading {
    std::optional<VolumeGeometry> geometry;
    std::string problem;  // when there is no geometry: why these bytes are no FAT12/FAT16 volume
};

// How many bytes of the image's start readGeometry needs (the boot sector, and
// the first FAT bytes that identify a DOS 1.x diskette).
constexpr std::size_t kGeometryHeadSize = 515;

// The geometry of the volume whose first bytes are `head` (kGeometryHeadSize
// of them, or the whole image when it is shorter) in an image of `imageSize`
// bytes. Checks the BPB: bytes per sector a power of two from 512 to 4096,
// sectors per cluster a power of two up to 128 and clusters of at most 64 KB,
// at least one reserved sector, 1 or 2 FATs, a root directory, a total sector
// count (16 or 32 bits), a media byte F0h or F8h-FFh, a FAT large enough for
// every cluster, and the whole volume inside the image. The FAT type follows
// from the cluster count as Microsoft decides it: below 4085 FAT12, below
// 65525 FAT16, otherwise FAT32, which is refused. Without a valid BPB, an
// image of exactly 160, 180, 320 or 360 KB whose FAT starts with its media
// byte (FEh, FCh, FFh, FDh) and two FFh is taken as that DOS 1.x diskette.
GeometryReading readGeometry(std::span<const std::uint8_t> head, std::uint64_t imageSize);

}  // namespace dos::fat
