#pragma once
// Applying redirections: standard input and output are pointed at the
// redirected files for the length of one command (dos/standard_streams.h),
// so internal commands and external programs write to them alike, and put
// back afterwards.

#include "dos/session.h"
#include "dos/standard_streams.h"
#include "shell/dos_text_output.h"
#include "shell/redirection.h"

namespace shell {

// Opens the redirected files through the DOS layer (so a relative name lands in
// the current DOS directory of this moment, ">" creates or replaces and ">>"
// appends) and applies them. On failure prints the message and returns false.
bool applyRedirections(dos::Session& session, const Redirections& redirections, Console& console,
                       dos::StandardStreamRedirection& streams);

}  // namespace shell
