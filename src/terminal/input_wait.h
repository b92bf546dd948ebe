#pragma once
// Waiting for input with a break in mind: the one way every reader of the
// terminal (or of a redirected standard input) waits, the prompts, the line
// editor and the key wait alike. A program that catches SIGINT, SIGTERM,
// SIGHUP and SIGPIPE without SA_RESTART says through `broken` whether the
// signals that came so far break the wait. Those signals are held from the
// check of `broken` until the wait itself lets them in (ppoll), so one that
// comes just before the wait begins ends it as surely as one that comes
// while it waits; and one that comes with the input is seen before the input
// is read.

#include <chrono>
#include <functional>
#include <optional>

namespace terminal {

enum class Waited { input, timedOut, broken };

// Waits until `fd` has input to read (or its end, or an error, for the read
// to tell), until `timeout` has passed (none: no limit), or until `broken()`
// holds after a signal. With fd < 0 no input is awaited: a pause that a
// break cuts short.
[[nodiscard]] Waited waitForInput(int fd, std::optional<std::chrono::milliseconds> timeout,
                                  const std::function<bool()>& broken);

enum class ReadByte { byte, endOfInput, broken };

// One byte from `fd` once waitForInput() says there is input. A read error
// counts as the end of input.
[[nodiscard]] ReadByte readByte(int fd, char& byte, const std::function<bool()>& broken);

}  // namespace terminal
