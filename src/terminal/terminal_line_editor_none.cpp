// Built without libedit: a prompt is always read plainly.

#include "terminal/terminal_line_editor.h"

namespace terminal {

std::unique_ptr<TerminalLineEditor> openTerminalLineEditor(int, LineEditorSettings) { return nullptr; }

}  // namespace terminal
