/*
 * Opens the files named by a command's redirections and hands them to the caller's `streams`,
 * input before output. Because of that order, a missing input file ends the attempt before ">" can
 * create or replace its output file.
 */
#include "shell/stream_redirection.h"

#include "shell/messages.h"

namespace shell {

bool applyRedirections(dos::Session& session, const Redirections& redirections, Console& console,
                       dos::StandardStreamRedirection& streams) {
    if (redirections.input) {
        dos::Result<dos::File> input = session.open(*redirections.input, dos::OpenMode::read);
        if (!input || streams.redirect(dos::StandardStream::input, std::move(input.value)) != dos::DosError::none) {
            console.err.line(message::fileNotFound);
            return false;
        }
    }
    if (redirections.output) {
        dos::OpenMode mode = redirections.append ? dos::OpenMode::append : dos::OpenMode::write;
        dos::Result<dos::File> output = session.open(*redirections.output, mode);
        // On this failure an input redirected above stays in `streams`; nothing here takes it
        // back.
        if (!output || streams.redirect(dos::StandardStream::output, std::move(output.value)) != dos::DosError::none) {
            console.err.line(message::fileCreationError);
            return false;
        }
    }
    return true;
}

}  // namespace shell
