// Every command of both archivers run in this process, the DWC packer's
// worker threads included, with what each prints read back from its output.

#include <gtest/gtest.h>

#include "archive/dwc/dwc_reader.h"
#include "archiver_run.h"

namespace archiver_test {
namespace {

// Packs, tests, lists, moves and extracts with the two archivers by calling them through
// runInProcess, then compares exit status, printed text and files on disk. The contents come from
// contentOf, whose length grows with the index: 20 lines for index 0, 1463 for index 39. The steps
// of a test build on one another, since the archive made or written first is read by the later
// commands. A failed ASSERT therefore ends the test where nothing after it could succeed.
std::string contentOf(int index) {
    std::string text;
    for (int line = 0; line < 20 + index * 37; ++line) text += "file " + std::to_string(index) + ", line " + std::to_string(line) + "\r\n";
    return text;
}

// Counts overlapping matches too, because the search resumes one character after the last hit:
// "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

class InProcessCommands : public ArchiverRun {};

TEST_F(InProcessCommands, DwcPacksTestsListsMovesAndExtractsManyFiles) {
    constexpr int kFiles = 40;   // more than the packer's workers, so its window moves
    std::map<std::string, std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        // Every fourth file, from index 0 to 36, is a .DOC, which makes the 10 files the move
        // below must report.
        const std::string name = "F" + std::to_string(100 + i) + (i % 4 == 0 ? ".DOC" : ".TXT");
        files[name] = contentOf(i);
        dos::test::writeFile(d() / name, files[name]);
    }

    Outcome added = runInProcess(Archiver::dwc, {"a", "ALL", "*.*"});
    ASSERT_EQ(added.status, 0) << added.out << added.err;
    EXPECT_EQ(count(added.out, "Adding   "), static_cast<std::size_t>(kFiles)) << added.out;
    EXPECT_NE(added.out.find("ALL.DWC holds 40 members"), std::string::npos) << added.out;
    EXPECT_EQ(added.err, "");

    Outcome tested = runInProcess(Archiver::dwc, {"-T", "ALL"});
    EXPECT_EQ(tested.status, 0) << tested.out;
    EXPECT_NE(tested.out.find("No errors detected in 40 members"), std::string::npos) << tested.out;
    Outcome listed = runInProcess(Archiver::dwc, {"l", "ALL"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("Total     40"), std::string::npos) << listed.out;

    // The move runs after ALL.DWC is complete, so deleting the .DOC sources takes nothing from the
    // extraction that follows.
    Outcome moved = runInProcess(Archiver::dwc, {"-M=", "DOCS", "*.DOC"});
    ASSERT_EQ(moved.status, 0) << moved.out << moved.err;
    EXPECT_NE(moved.out.find("Moved 10 files into DOCS.DWC"), std::string::npos) << moved.out;
    for (const auto& [name, data] : files) EXPECT_EQ(fs::exists(d() / name), name.ends_with(".TXT")) << name;

    // Extracting into an empty directory keeps the .TXT files still in the parent from colliding
    // with the members.
    fs::create_directory(d() / "OUT");
    ASSERT_EQ(session().changeDirectory("OUT"), dos::DosError::none);
    Outcome extracted = runInProcess(Archiver::dwc, {"x", "..\\ALL"});
    EXPECT_EQ(extracted.status, 0) << extracted.out << extracted.err;
    EXPECT_EQ(count(extracted.out, "  OK"), static_cast<std::size_t>(kFiles));
    for (const auto& [name, data] : files) EXPECT_EQ(dos::test::readFile(d() / "OUT" / name), data) << name;
}

TEST_F(InProcessCommands, PkunpakTestsListsAndExtracts) {
    dos::test::writeFile(d() / "TWO.ARC", archiveOf(Archiver::pkunpak, {{"ONE.TXT", contentOf(1)}, {"two.long.nm", contentOf(2)}}));

    Outcome tested = runInProcess(Archiver::pkunpak, {"-t", "TWO"});
    EXPECT_EQ(tested.status, 0) << tested.out;
    // The whole output is compared, so an extra line or a changed member order fails too.
    EXPECT_EQ(tested.out, "Testing ONE.TXT (Stored) OK\nTesting two.long.nm (Stored) OK\n");
    // Testing must write no member; this has to be checked before the extraction creates the file.
    EXPECT_FALSE(fs::exists(d() / "ONE.TXT"));

    Outcome listed = runInProcess(Archiver::pkunpak, {"-v", "TWO"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("two.long.nm"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("Total 2"), std::string::npos) << listed.out;

    Outcome extracted = runInProcess(Archiver::pkunpak, {"TWO"});
    EXPECT_EQ(extracted.status, 0) << extracted.out;
    EXPECT_EQ(extracted.out, "Extracting ONE.TXT (Stored) OK\nExtracting two.long.nm (Stored) OK\n");
    EXPECT_EQ(dos::test::readFile(d() / "ONE.TXT"), contentOf(1));
    EXPECT_EQ(dos::test::readFile(d() / "two.long.nm"), contentOf(2));
}

}  // namespace
}  // namespace archiver_test
