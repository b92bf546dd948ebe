// Long member names through a whole conversion: an ARC made on Unix by
// Debian's arc, whose members are named as Unix files are, converts with
// kavren's real interpreter and archivers; the DWC holds every name in its
// own spelling (the 8.3 ones too), the run's check of the DWC against its ARC passes, and
// extracting the DWC gives back the same files with the same bytes.

#include <gtest/gtest.h>

#include <algorithm>

#include "archive/dwc/dwc_reader.h"
#include "conversion/kavren_run.h"

namespace archiver_test {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::writeFile;

// The host name of each file, and the name the DWC must hold.
const std::pair<const char*, const char*> kNames[] = {
    {".profile", ".profile"}, {"verylongname", "verylongname"}, {"name.tar.gz", "name.tar.gz"}, {"a.b.c", "a.b.c"},
    {"MiXeD.TxT", "MiXeD.TxT"}, {"coreutil.txt", "coreutil.txt"}, {"README.TXT", "README.TXT"},
};

std::string contentOf(const std::string& name) {
    std::string text = "the file " + name + "\r\n";
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + " of " + name + "\r\n";
    return text;
}

std::vector<std::string> dwcMemberNames(const fs::path& file) {
    const std::string bytes = readFile(file);
    archive::dwc::MemoryRandomAccess source(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    archive::dwc::DwcReader reader(source);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) names.push_back(reader.member(i).name);
    std::sort(names.begin(), names.end());
    return names;
}

class LongNames : public conversion_test::KavrenRun {};

TEST_F(LongNames, SurviveAConversionOfAnArcMadeByDebiansArc) {
    if (!fs::exists("/usr/bin/arc")) GTEST_SKIP() << "Debian's arc is not installed";
    const fs::path sources = temp_.path() / "sources";
    fs::create_directories(sources);
    std::vector<std::string> argv{"/usr/bin/arc", "a", "UNIX.ARC"};
    for (const auto& [host, stored] : kNames) {
        writeFile(sources / host, contentOf(host));
        argv.push_back(host);
    }
    testing_support::ProcessOptions inSources;
    inSources.workingDirectory = sources;
    const testing_support::ProcessResult made = testing_support::run(argv, inSources);
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    fs::rename(sources / "UNIX.ARC", diskette() / "UNIX.ARC");

    const testing_support::ProcessResult converted = kavren("A:\n");
    EXPECT_EQ(converted.status, 0) << converted.out << converted.err;
    EXPECT_EQ(converted.out.find("NOT converted"), std::string::npos) << converted.out;
    ASSERT_TRUE(fs::exists(diskette() / "UNIX.DWC")) << converted.out;

    std::vector<std::string> expected;
    for (const auto& [host, stored] : kNames) expected.push_back(stored);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dwcMemberNames(diskette() / "UNIX.DWC"), expected);

    const fs::path out = temp_.path() / "out";
    fs::create_directories(out);
    testing_support::ProcessOptions inOut = testing_support::dosRunOptions(home());
    inOut.workingDirectory = out;
    const testing_support::ProcessResult extracted = testing_support::run({testing_support::program("kavren-dwc").string(), "x", (diskette() / "UNIX.DWC").string()}, inOut);
    EXPECT_EQ(extracted.status, 0) << extracted.out << extracted.err;
    for (const auto& [host, stored] : kNames) {
        SCOPED_TRACE(host);
        ASSERT_TRUE(fs::exists(out / stored)) << extracted.out;
        EXPECT_EQ(readFile(out / stored), contentOf(host));
    }
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(out), fs::directory_iterator())), std::size(kNames));
}

}  // namespace
}  // namespace archiver_test
