#pragma once
// The name a program was started under, for its messages: the last element
// of its argv[0], whether a host shell started it ("kavren-command" for
// "/usr/bin/kavren-command") or a DOS run did ("COMMAND.COM" for
// "C:\COMMAND.COM"). `fallback` when argv[0] holds no name.

#include <string>
#include <string_view>

namespace dos {

std::string programName(std::string_view argv0, std::string_view fallback);

}  // namespace dos
