/*
 * Translates between the raw bytes of a directory slot and the values the library works with.
 * kindOf classifies a slot and decodeSlot reads its fields; makeSlot goes the other way, running
 * the setters over a zeroed slot. The setters also serve to update an existing slot while its
 * other fields stay as they are.
 */
#include "dos/fat/directory_slot.h"

#include <algorithm>

#include "dos/fat/little_endian.h"

namespace dos::fat {

namespace {

constexpr std::uint8_t kLongNameAttributes = 0x0F;
constexpr std::uint8_t kStoredE5 = 0x05;  // a name starting with E5h keeps 05h in its first byte

std::string trimmedText(SlotBytes slot, std::size_t from, std::size_t length) {
    std::string text(slot.begin() + static_cast<std::ptrdiff_t>(from),
                     slot.begin() + static_cast<std::ptrdiff_t>(from + length));
    // For text that is all blanks the search gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

// The first byte is tested before the attributes, because a deleted or unused slot may still hold
// the attributes of its former content.
SlotKind kindOf(SlotBytes slot) {
    if (slot[0] == 0x00) return SlotKind::end;
    if (slot[0] == kDeletedMark) return SlotKind::deleted;
    const std::uint8_t attributes = slot[11];
    // Must come before the label test: 0Fh contains the label bit without the directory bit, so a
    // long-name piece would pass for a volume label. The mask ignores the top two bits.
    if ((attributes & 0x3F) == kLongNameAttributes) return SlotKind::longName;
    if ((attributes & (attribute::volumeLabel | attribute::directory)) == attribute::volumeLabel) {
        return SlotKind::volumeLabel;
    }
    return SlotKind::entry;
}

std::string nameOf(SlotBytes slot) {
    std::string name = trimmedText(slot, 0, 8);
    if (!name.empty() && static_cast<std::uint8_t>(name[0]) == kStoredE5) name[0] = static_cast<char>(kDeletedMark);
    const std::string extension = trimmedText(slot, 8, 3);
    if (!extension.empty()) name += "." + extension;
    return name;
}

FatEntry decodeSlot(SlotBytes slot) {
    FatEntry entry;
    entry.name = nameOf(slot);
    entry.attributes = slot[11];
    entry.modified = {readLe16(slot, 24), readLe16(slot, 22)};
    entry.firstCluster = readLe16(slot, 26);
    entry.size = entry.isDirectory() ? 0 : readLe32(slot, 28);
    return entry;
}

StoredName storedName(const std::string& foldedName) {
    StoredName stored;
    stored.fill(' ');
    // Without this case the dot would be taken for the extension's separator and "." would be
    // stored as all blanks.
    if (foldedName == "." || foldedName == "..") {
        std::copy(foldedName.begin(), foldedName.end(), stored.begin());
        return stored;
    }
    const std::size_t dot = foldedName.find('.');
    // Without a dot, find gives npos and the minimum is 8. "LONGFILENAME.TEXT" is cut to
    // "LONGFILE" and "TEX".
    const std::string base = foldedName.substr(0, std::min<std::size_t>(dot, 8));
    std::copy(base.begin(), base.end(), stored.begin());
    if (dot != std::string::npos) {
        const std::string extension = foldedName.substr(dot + 1, 3);
        std::copy(extension.begin(), extension.end(), stored.begin() + 8);
    }
    if (stored[0] == kDeletedMark) stored[0] = kStoredE5;
    return stored;
}

Slot makeSlot(const StoredName& name, std::uint8_t attributes, DosTimestamp stamp, std::uint32_t firstCluster,
              std::uint32_t size) {
    Slot slot{};
    setSlotName(slot, name);
    setSlotAttributes(slot, attributes);
    setSlotTimestamp(slot, stamp);
    setSlotCluster(slot, firstCluster);
    setSlotSize(slot, size);
    return slot;
}

void setSlotName(Slot& slot, const StoredName& name) {
    std::copy(name.begin(), name.end(), slot.begin());
    slot[12] = 0;  // case flags of other systems belong to the old name
}

void setSlotAttributes(Slot& slot, std::uint8_t attributes) { slot[11] = attributes; }

void setSlotTimestamp(Slot& slot, DosTimestamp stamp) {
    writeLe16(slot, 22, stamp.time);
    writeLe16(slot, 24, stamp.date);
}

void setSlotCluster(Slot& slot, std::uint32_t firstCluster) { writeLe16(slot, 26, firstCluster); }

void setSlotSize(Slot& slot, std::uint32_t size) { writeLe32(slot, 28, size); }

std::uint8_t longNameChecksum(SlotBytes shortSlot) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < 11; ++i) {
        // Rotates the sum right by one bit and adds the next byte, modulo 256: after 41h, a byte
        // 42h gives 80h + 20h + 42h = E2h.
        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + shortSlot[i]);
    }
    return sum;
}

std::uint8_t longNamePieceChecksum(SlotBytes longNameSlot) { return longNameSlot[13]; }

}  // namespace dos::fat
