#pragma once
// The fixed names the run works with.

#include <string_view>

namespace conversion {

constexpr std::string_view kWorkDirectory = "C:\\ABCD1234";
constexpr std::string_view kScratchFile = "TEMP.$$$";

}  // namespace conversion
