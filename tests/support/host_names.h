#pragma once
// Test support: the naming rule of dos/directory_listing.h applied straight
// to a host directory, without a session or a cache: what the tests check
// the DOS layer's answers against.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/directory_listing.h"
#include "dos/result.h"

namespace testing_support {

using dos::DirectoryEntry;
using dos::Result;

// Every entry of `hostDirectory` that DIR shows (no hidden ones), under DOS names, sorted by DOS name. Only ordinary files and
// directories (symbolic links followed) are listed; pathNotFound when it
// cannot be read.
Result<std::vector<DirectoryEntry>> listHostDirectory(const std::filesystem::path& hostDirectory);

// The host entry of `hostDirectory` that shows under `dosName` (an upper-case
// 8.3 name), or nothing.
std::optional<std::filesystem::path> findHostEntry(const std::filesystem::path& hostDirectory,
                                                   std::string_view dosName);

// The DOS name under which the host entry `hostName` of `hostDirectory` shows;
// nothing for one that is not there or that DOS never sees.
std::optional<std::string> dosNameOfHostEntry(const std::filesystem::path& hostDirectory, std::string_view hostName);

}  // namespace testing_support
