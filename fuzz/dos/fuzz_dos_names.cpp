// Fuzzes the naming rule on the host names of one directory, made from the
// input (split at NUL and '/', which no host name holds). Every DOS name the
// rule gives must be a valid 8.3 name in upper case and no device name, the
// names of one directory must all differ, and each must lead back to its host
// name through the directory cache, and the host name to it. A new file made
// beside them must keep all of that.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dos/detail/directory_cache.h"
#include "dos/directory_listing.h"
#include "dos/dos_name.h"
#include "dos/session.h"
#include "dos/staged_file.h"
#include "fuzz_check.h"
#include "support/names_only_storage.h"

using fuzz::require;

namespace {

using namespace dos;
using detail::StoredPath;

using NamesOnly = testing_support::NamesOnlyStorage;

bool isUpperCaseDosName(const std::string& name) {
    const auto folded = foldName(name);
    return folded && *folded == name && !isDeviceName(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::set<std::string> unique;
    std::string current;
    for (std::size_t i = 0; i <= size && unique.size() < 64; ++i) {
        const char c = i < size ? static_cast<char>(data[i]) : '\0';
        if (c != '\0' && c != '/') {
            current += c;
            continue;
        }
        if (!current.empty() && current != "." && current != ".." && current.size() <= 255 &&
            !current.starts_with(kTemporaryFilePrefix)) {
            unique.insert(current);
        }
        current.clear();
    }
    const std::vector<std::string> hostNames(unique.begin(), unique.end());

    for (const std::string& name : hostNames) require(isUpperCaseDosName(shortNameOf(name)));
    const std::vector<std::string> dosNames = assignDosNames(hostNames);
    require(dosNames.size() == hostNames.size());
    require(std::set<std::string>(dosNames.begin(), dosNames.end()).size() == dosNames.size());

    const NamesOnly storage(hostNames);
    detail::DirectoryCache cache;
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        require(isUpperCaseDosName(dosNames[i]));
        auto back = cache.storedNameOf(storage, 'C', {}, dosNames[i]);
        require(back && back.value && *back.value == hostNames[i]);
        auto forth = cache.dosNameOf(storage, 'C', {}, hostNames[i]);
        require(forth && forth.value && *forth.value == dosNames[i]);
    }

    // A new file made under each name's DOS stem with another extension
    // shows under the DOS name it was made with, whatever spelling an entry
    // lent it, and moves no other entry's DOS name.
    const std::set<std::string> taken(dosNames.begin(), dosNames.end());
    for (const std::string& name : hostNames) {
        const std::string dosName = dosStemOf(splitHostName(name).stem) + ".DWC";
        require(isUpperCaseDosName(dosName));
        if (taken.contains(dosName)) continue;
        auto made = cache.newFileName(storage, 'C', {}, dosName);
        require(made && !unique.contains(made.value));
        std::vector<std::string> after = hostNames;
        after.push_back(made.value);
        const std::vector<std::string> dosAfter = assignDosNames(after);
        require(dosAfter.back() == dosName && std::equal(dosNames.begin(), dosNames.end(), dosAfter.begin()));
    }
    return 0;
}
