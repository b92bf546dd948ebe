#pragma once
// DOS name templates: the 8.3 fields of a name with '*' spread into '?', as
// COPY prints a pattern that matched nothing, and the target templates of REN
// and COPY ("*.BAK", "A?C.*") applied to a found name.

#include <string>
#include <string_view>

namespace shell {

// "*.dwc" -> "????????.DWC", "A*B.TXT" -> "A???????.TXT", "FOO" -> "FOO".
// Fields are cut to 8 and 3 characters; anything after a '*' in its field is
// ignored, as DOS ignores it.
std::string expandWildcards(std::string_view name);

// True when every position of the 11-character template is '?' ("*.*").
bool matchesEveryName(std::string_view name);

// The name REN or COPY gives `found` under the target `pattern`: a '?' takes
// the character of `found` in that position, a '*' the rest of that field,
// any other character is itself. "FOO.TXT" under "*.BAK" -> "FOO.BAK".
std::string applyNameTemplate(std::string_view found, std::string_view pattern);

}  // namespace shell
