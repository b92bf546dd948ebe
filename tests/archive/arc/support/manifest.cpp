/*
 * Parses the fixture list into records grouped by archive, in file order within each group; empty
 * lines and those starting with '#' are skipped, and a file that cannot be opened gives an empty
 * map, not an error.
 */
#include "archive/arc/support/manifest.h"

#include <fstream>
#include <sstream>

namespace arc_test {

std::string arcFixturesDir() { return std::string(KAVREN_FIXTURES_DIR) + "/arc/"; }

std::map<std::string, std::vector<ManifestLine>> readManifest() {
    std::map<std::string, std::vector<ManifestLine>> byArchive;
    std::ifstream in(arcFixturesDir() + "MANIFEST");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ManifestLine entry;
        fields >> entry.archive >> entry.member >> entry.method >> entry.size >> entry.sha256;
        byArchive[entry.archive].push_back(entry);
    }
    return byArchive;
}

}  // namespace arc_test
