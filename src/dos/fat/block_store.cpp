/*
 * Copies byte ranges between the caller's span and the vector, checking the whole range first so
 * that a refused call changes nothing.
 */
#include "dos/fat/block_store.h"

#include <algorithm>

namespace dos::fat {

DosError MemoryBlockStore::read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    if (!contains(offset, bytes.size())) return DosError::sectorNotFound;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), bytes.begin());
    return DosError::none;
}

DosError MemoryBlockStore::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    // Tested before the range: a read-only store answers writeProtected even for an offset beyond
    // its end.
    if (!writable_) return DosError::writeProtected;
    if (!contains(offset, bytes.size())) return DosError::sectorNotFound;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return DosError::none;
}

}  // namespace dos::fat
