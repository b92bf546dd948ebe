// Built without libedit: the prompt is always read plainly.

#include "shell/terminal_line_editor.h"

namespace shell {

std::unique_ptr<TerminalLineEditor> openTerminalLineEditor(int) { return nullptr; }

}  // namespace shell
