// Fuzzes the name templates of COPY and REN: spreading '*' into '?', and a
// target template applied to a found name. The first byte splits the rest
// into the found name and the template. The new name never grows past an
// 8.3 name's 12 characters.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/name_template.h"
#include "fuzz_check.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = data[0] % (text.size() + 1);
    const std::string_view found = text.substr(0, cut);
    const std::string_view pattern = text.substr(cut);
    require(shell::expandWildcards(pattern).size() <= 12);
    (void)shell::matchesEveryName(pattern);
    require(shell::applyNameTemplate(found, pattern).size() <= 12);
    return 0;
}
