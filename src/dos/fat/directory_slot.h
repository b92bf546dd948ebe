#pragma once
// The 32-byte slots of a FAT directory: what kind each is, the entry it
// holds, and how a new one is made. Internal to the FAT library.
//
// Layout: name 0-7 and extension 8-10 (blank padded; a first byte E5h is a
// deleted slot, 05h stands for a name starting with E5h, 00h ends the
// directory), attributes 11, reserved 12-21 (zero in what DOS writes; the
// high cluster word 20-21 is zero on FAT12/16), time 22-23, date 24-25,
// first cluster 26-27, size 28-31. A VFAT long-name piece has the attributes
// 0Fh and belongs to the short entry that follows it.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "dos/fat/fat_entry.h"

namespace dos::fat {

constexpr std::size_t kSlotSize = 32;
using SlotBytes = std::span<const std::uint8_t, kSlotSize>;
using Slot = std::array<std::uint8_t, kSlotSize>;
using StoredName = std::array<std::uint8_t, 11>;

enum class SlotKind { end, deleted, longName, volumeLabel, entry };

constexpr std::uint8_t kDeletedMark = 0xE5;

SlotKind kindOf(SlotBytes slot);

// The entry of a slot of kind `entry`.
FatEntry decodeSlot(SlotBytes slot);

// The 11 name bytes of a slot as text: "NAME.EXT", "NAME", "." or "..".
std::string nameOf(SlotBytes slot);

// The 11 stored bytes of a folded 8.3 name ("NAME.EXT"), blank padded, with a
// first byte E5h stored as 05h; "." and ".." as a directory's first entries.
StoredName storedName(const std::string& foldedName);

// A new slot as DOS writes it: the reserved bytes zero.
Slot makeSlot(const StoredName& name, std::uint8_t attributes, DosTimestamp stamp, std::uint32_t firstCluster,
              std::uint32_t size);

void setSlotName(Slot& slot, const StoredName& name);
void setSlotAttributes(Slot& slot, std::uint8_t attributes);
void setSlotTimestamp(Slot& slot, DosTimestamp stamp);
void setSlotCluster(Slot& slot, std::uint32_t firstCluster);
void setSlotSize(Slot& slot, std::uint32_t size);

// The checksum of a short name that its long-name pieces carry (byte 13).
std::uint8_t longNameChecksum(SlotBytes shortSlot);
std::uint8_t longNamePieceChecksum(SlotBytes longNameSlot);

}  // namespace dos::fat
