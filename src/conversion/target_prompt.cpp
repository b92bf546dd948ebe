#include "conversion/target_prompt.h"

#include <string_view>

#include "dos/dos_name.h"

namespace conversion {

// The target is pasted into the command lines (DIR, PKUNPAK, COPY), where the
// interpreter splits at blanks, tabs, commas, semicolons and equals signs,
// COPY reads '+' as joining files, '<', '>' and '|' redirect, wildcards and
// device names stand for something else. So only a drive, a colon and a path
// of valid DOS names (and "." or "..") separated by single backslashes is
// taken, none of which any of that can hold. The drive may be any character
// a DOS name may hold ("1:" passes, and its listing then fails as the
// interpreter makes it fail). Its length is left to the listing, which fails
// for a path DOS cannot hold, and to the command runner, which refuses a
// command line too long.
bool isPlainDosPath(std::string_view text) {
    if (text.size() < 2 || !dos::isValidNameChar(static_cast<unsigned char>(text[0])) || text[1] != ':') return false;
    std::string_view path = text.substr(2);
    if (path.starts_with('\\')) path.remove_prefix(1);
    if (path.empty()) return true;  // "A:" or "A:\"
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('\\', start);
        const std::string_view element = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (element != "." && element != ".." && !dos::isValidFileName(element)) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

namespace {

void notice(services::RunServices& services, std::string_view text) {
    services.printLine("");
    services.printLine(text);
    services.printLine("");
}

}  // namespace

std::string askTarget(services::RunServices& services) {
    for (;;) {
        services.printLine("What SUBDIRECTORY do you WISH to Change TO `dwc' format? ");
        services.printLine("");
        std::string typed = services.promptLine("Form = c:\\XXXX\\XXX or A: or d:\\xxx - ");
        if (!typed.empty() && typed.back() == '\\') {
            notice(services, "OOPS - Retry WITHOUT `\\' on the end!");
        } else if (typed.size() < 2 || typed[1] != ':') {
            notice(services, "OOPS - Retry - MUST have Drive desigator - A:, C: or D:");  // "desigator": misspelt on purpose, as the classic program printed it
        } else if (!isPlainDosPath(typed)) {
            notice(services, "OOPS - Retry - not a plain DOS path - no blanks , ; = + * ? or devices!");
        } else {
            return typed;
        }
    }
}

}  // namespace conversion
