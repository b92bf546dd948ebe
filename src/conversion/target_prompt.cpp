#include "conversion/target_prompt.h"

#include <string_view>

#include "services/console.h"

namespace conversion {

namespace {

using services::printLine;

// Characters that would turn the command lines the target is pasted into
// (DIR, COPY, PKUNPAK) into redirections or pipes.
bool changesCommandLine(std::string_view text) {
    for (unsigned char c : text)
        if (c == '<' || c == '>' || c == '|' || c < 32 || c == 127) return true;
    return false;
}

void notice(std::string_view text) {
    printLine("");
    printLine(text);
    printLine("");
}

}  // namespace

void askTarget(ConversionState& state) {
    for (;;) {
        printLine("What SUBDIRECTORY do you WISH to Change TO `dwc' format? ");
        printLine("");
        std::string typed = services::promptLine("Form = c:\\XXXX\\XXX or A: or d:\\xxx - ");
        if (!typed.empty() && typed.back() == '\\') {
            notice("OOPS - Retry WITHOUT `\\' on the end!");
        } else if (typed.size() < 2 || typed[1] != ':') {
            notice("OOPS - Retry - MUST have Drive desigator - A:, C: or D:");
        } else if (changesCommandLine(typed)) {
            notice("OOPS - Retry - no < > or | allowed in the name!");
        } else {
            state.target = typed;
            return;
        }
    }
}

}  // namespace conversion
