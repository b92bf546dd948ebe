#pragma once
// Whole conversions on real ARC archives made by Debian's arc: the fixture
// that makes them, and the checks of what a run leaves behind.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kavren_run.h"

namespace conversion_test {

// All members carry this modification time: even seconds, as DOS keeps them.
inline std::time_t memberTime() {
    std::tm parts{};
    parts.tm_year = 101;
    parts.tm_mon = 1;
    parts.tm_mday = 3;
    parts.tm_hour = 4;
    parts.tm_min = 5;
    parts.tm_sec = 6;
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

inline void setModified(const fs::path& path, std::time_t when) {
    timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

inline std::time_t modified(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mtime;
}

inline std::string text(std::size_t size, unsigned seed) {
    static const char* words[] = {"archive ", "member ", "the ", "of ", "DOS ", "listing\r\n", "crunch ", "squash "};
    std::mt19937 random(seed);
    std::string result;
    while (result.size() < size) result += words[random() % 8];
    result.resize(size);
    return result;
}

inline std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string result(size, '\0');
    for (char& c : result) c = static_cast<char>(random());
    return result;
}

using Members = std::map<std::string, std::string>;  // DOS name -> bytes

class ConversionRun : public KavrenRun {
protected:
    static bool haveArc() { return fs::exists("/usr/bin/arc"); }

    // Makes NAME.ARC in `directory` with Debian's arc; `command` picks the
    // method family: "a" (arc's choice: packed, squeezed or crunched), "aq"
    // (squashed), "as" (stored).
    fs::path makeArc(const fs::path& directory, const std::string& name, const Members& members, const std::string& command = "a") {
        testing_support::TempDir staging;
        std::vector<std::string> argv{"/usr/bin/arc", command + "w", name + ".ARC"};
        for (const auto& [member, bytes] : members) {
            testing_support::writeFile(staging.path() / member, bytes);
            setModified(staging.path() / member, memberTime());
            argv.push_back(member);
        }
        testing_support::ProcessOptions options;
        options.workingDirectory = staging.path();
        testing_support::ProcessResult made = testing_support::run(argv, options);
        EXPECT_EQ(made.status, 0) << made.out << made.err;
        fs::create_directories(directory);
        fs::path archive = directory / (name + ".ARC");
        fs::copy_file(staging.path() / (name + ".ARC"), archive, fs::copy_options::overwrite_existing);
        return archive;
    }

    // An ARC made so, under a host name of any kind ("My Stuff.arc").
    fs::path arcNamed(const fs::path& directory, const std::string& hostName, const Members& members) {
        static int made = 0;
        const fs::path arc = makeArc(directory, "MADE" + std::to_string(++made), members);
        fs::rename(arc, directory / hostName);
        return directory / hostName;
    }

    // The members of a DWC archive, extracted by the DWC archiver.
    Members dwcMembers(const fs::path& archive, std::map<std::string, std::time_t>* times = nullptr) {
        testing_support::TempDir out;
        testing_support::ProcessOptions options;
        options.workingDirectory = out.path();
        options.unsetEnv = {"KAVREN_DOS_STATE"};
        testing_support::ProcessResult extracted =
            testing_support::run({testing_support::program("kavren-dwc").string(), "x", archive.string()}, options);
        EXPECT_EQ(extracted.status, 0) << extracted.out << extracted.err;
        Members members;
        for (const auto& entry : fs::directory_iterator(out.path())) {
            std::string name = entry.path().filename().string();
            members[name] = testing_support::readFile(entry.path());
            if (times) (*times)[name] = modified(entry.path());
        }
        return members;
    }

    void expectConverted(const fs::path& dwc, const Members& members) {
        ASSERT_TRUE(fs::exists(dwc)) << dwc;
        std::map<std::string, std::time_t> times;
        EXPECT_EQ(dwcMembers(dwc, &times), members) << dwc;
        for (const auto& [name, when] : times) EXPECT_EQ(when, memberTime()) << name;
    }

    void expectCleanEnd() {
        EXPECT_FALSE(fs::exists(workDirectory()));
        for (const auto& entry : fs::recursive_directory_iterator(temp_.path()))
            EXPECT_NE(entry.path().filename(), "TEMP.$$$") << entry.path();
    }

    // True when these lines appear in the output in this order (other
    // programs' lines may stand between them).
    static bool inOrder(const std::vector<std::string>& output, const std::vector<std::string>& expected) {
        auto at = output.begin();
        for (const std::string& line : expected) {
            at = std::find(at, output.end(), line);
            if (at == output.end()) return false;
            ++at;
        }
        return true;
    }
};

}  // namespace conversion_test
