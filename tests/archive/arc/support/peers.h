#pragma once
// The third-party ARC tools the tests compare with (arc, nomarch, unar):
// where they are, so that a test can run them or skip when one is missing.

#include <filesystem>
#include <string>

namespace arc_test {

// The full path of a program on the host PATH, or empty.
std::filesystem::path findOnPath(const std::string& name);

}  // namespace arc_test
