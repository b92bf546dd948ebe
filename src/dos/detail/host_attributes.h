#pragma once
// DOS attributes of host entries, applied by the layer itself so that the
// answers are the same for root: a host entry without owner write permission
// is read-only, and such a directory takes no new entries and gives none up.
// Internal to the DOS layer.

#include <filesystem>

namespace dos::detail {

// True when `directory` is an existing directory that DOS lets a program add
// entries to, or remove them from.
bool takesNewEntries(const std::filesystem::path& directory);

}  // namespace dos::detail
