#pragma once
// The host names of the programs' own temporary files (staged files, scratch
// files), and the clean-up after a writer that died. Internal to the DOS
// layer.
//
// A name begins with kTemporaryFilePrefix (session.h): a dot-file, hidden
// from DOS, 13 bytes long and holding a '+', so no DOS name (8.3) and no
// member name an archiver writes (1 to 12 bytes) can take it. Then come the
// kind and the writer:
//   .kavren+temp-staged-HHHHHHHH-BBBBBBBB-PID-START-N
// HHHHHHHH is a hash of the host's name, BBBBBBBB the start of the kernel's
// boot id, PID the writer's process id, START its start time (clock ticks
// since boot, /proc/PID/stat), N a number of the writer's own.
//
// A writer is gone when it wrote on this host and in an earlier boot (its
// boot id is not this one's), or in this boot under a process id that no
// process has now, or that a later process has (another start time: the id
// was reused). A temporary of another host (a folder shared over the
// network), of a name of another form, or read where /proc tells nothing is
// never taken for one whose writer is gone.

#include <string>
#include <string_view>

namespace dos::detail {

// A new name of this process for a temporary of `kind` ("staged",
// "scratch"), ending in `suffix` (".tmp").
std::string temporaryFileName(std::string_view kind, std::string_view suffix);

// True when `name` is a temporary file's and its writer is gone.
bool writerIsGone(std::string_view name);

// Removes the temporaries whose writer is gone from the host directory open
// at `directory`: what a program killed by a signal it could not catch left
// there.
void removeTemporariesOfGoneWriters(int directory);

}  // namespace dos::detail
