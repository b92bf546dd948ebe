#pragma once
// The MANIFEST of tests/fixtures/arc: archive, member, method, size, SHA-256.

#include <map>
#include <string>
#include <vector>

namespace arc_test {

struct ManifestLine {
    std::string archive, member;
    int method = 0;
    std::size_t size = 0;
    std::string sha256;
};

std::string arcFixturesDir();  // with a trailing slash

// The lines by archive name.
std::map<std::string, std::vector<ManifestLine>> readManifest();

}  // namespace arc_test
