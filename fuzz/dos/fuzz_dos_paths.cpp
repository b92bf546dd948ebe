// Fuzzes the DOS path text and name functions on arbitrary text: splitting
// a path before its last element, joining, the directory form, folding a
// name to 8.3, and DOS's 11-byte search templates. The first byte splits
// the rest into a pattern and a name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/ascii_case.h"
#include "dos/dos_name.h"
#include "dos/dos_path_text.h"
#include "fuzz_check.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = data[0] % (text.size() + 1);
    const std::string_view pattern = text.substr(0, cut);
    const std::string_view name = text.substr(cut);

    const dos::PathParts parts = dos::splitLastElement(text);
    require(parts.directory + parts.last == text);
    require(parts.last.find_first_of("\\/") == std::string::npos);
    require(dos::splitLastElement(dos::joinPath(parts.directory, parts.last)).last == parts.last);
    (void)dos::asDirectory(text);
    if (const char drive = dos::explicitDrive(text)) require(drive == dos::toUpperAscii(text[0]));

    for (bool wildcards : {false, true}) {
        if (const auto folded = dos::foldName(name, wildcards)) {
            require(folded->size() <= 12);
            require(dos::foldName(*folded, wildcards) == folded);  // folding twice changes nothing
        }
    }
    if (dos::isValidFileName(name)) require(dos::isSafeLongName(name));
    const dos::NamePattern search(pattern);
    if (const auto folded = dos::foldName(name); folded && search.matches(name)) require(search.matches(*folded));
    return 0;
}
