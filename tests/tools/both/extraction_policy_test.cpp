// The one extraction policy, run against both archivers, each in process and
// as the real program: which member names are written, under what host
// name, and what is never written over.

#include <gtest/gtest.h>

#include <functional>

#include "archiver_run.h"

namespace archiver_test {
namespace {

constexpr const char* kArchive = "SELF";     // the archive, SELF.ARC or SELF.DWC, in the directory extracted into
constexpr const char* kItself = "@ARCHIVE";  // a member named as the archive itself

struct ExtractionCase {
    const char* name;
    const char* member;                            // its stored name (kItself: the archive's own name)
    std::function<void(const fs::path&)> arrange;  // what stands in the directory before
    std::vector<std::string> options;
    const char* refusal;   // a part of the line that says why it was not written; nullptr: written
    const char* written;   // the host entry that then holds the member's bytes
};

void nothing(const fs::path&) {}
void oldFile(const fs::path& directory, const char* name) { dos::test::writeFile(directory / name, "old bytes"); }

const ExtractionCase kCases[] = {
    // Never written over.
    {"the archive itself, even with -o", kItself, nothing, {"-o"}, "is the archive itself, not overwritten", nullptr},
    {"an existing file without -o", "OLD.TXT", [](const fs::path& d) { oldFile(d, "OLD.TXT"); }, {}, "exists, not overwritten (use -o)", nullptr},
    {"an existing file under another case, without -o", "OLD.TXT", [](const fs::path& d) { oldFile(d, "old.txt"); }, {},
     "exists, not overwritten (use -o)", nullptr},
    {"a read-only file, even with -o", "OLD.TXT",
     [](const fs::path& d) {
         oldFile(d, "OLD.TXT");
         dos::test::makeReadOnly(d / "OLD.TXT");
     },
     {"-o"}, "read-only file exists, not overwritten", nullptr},
    {"a directory of that name, even with -o", "SUB.TXT", [](const fs::path& d) { fs::create_directory(d / "SUB.TXT"); }, {"-o"},
     "a directory or device of that name exists", nullptr},
    {"an existing long name without -o", "verylongname", [](const fs::path& d) { oldFile(d, "verylongname"); }, {},
     "exists, not overwritten (use -o)", nullptr},
    // Refused names.
    {"a name with a path", "SUB\\EVIL.TXT", nothing, {}, "holds a path", nullptr},
    {"a name with a drive", "C:EVIL.TXT", nothing, {}, "holds a drive", nullptr},
    {"a parent directory", "..", nothing, {}, "names a parent directory", nullptr},
    // Written.
    {"an 8.3 name, in its own spelling", "MiXeD.TxT", nothing, {}, nullptr, "MiXeD.TxT"},
    {"an 8.3 name beside a file of its stem, in its own spelling", "GAMES.TXT",
     [](const fs::path& d) { oldFile(d, "games.arc"); }, {}, nullptr, "GAMES.TXT"},
    {"an existing file with -o", "OLD.TXT", [](const fs::path& d) { oldFile(d, "OLD.TXT"); }, {"-o"}, nullptr, "OLD.TXT"},
    {"an existing file under another case with -o, which keeps its spelling", "OLD.TXT",
     [](const fs::path& d) { oldFile(d, "old.txt"); }, {"-o"}, nullptr, "old.txt"},
    {"a lower-case name over an upper-case file with -o", "old.txt", [](const fs::path& d) { oldFile(d, "OLD.TXT"); }, {"-o"},
     nullptr, "OLD.TXT"},
    {"a safe long name, under its own bytes", "name.tar.gz", nothing, {}, nullptr, "name.tar.gz"},
    {"a long name of mixed case", "Very.Long.Nm", nothing, {}, nullptr, "Very.Long.Nm"},
    {"a dot-file", ".profile", nothing, {}, nullptr, ".profile"},
    {"a device name, as a file and never the device", "CON", nothing, {}, nullptr, "CON"},
    {"a device name with an extension", "nul.txt", nothing, {}, nullptr, "nul.txt"},
    {"a device name where a file of that name is, with -o", "PRN", [](const fs::path& d) { oldFile(d, "PRN"); }, {"-o"}, nullptr, "PRN"},
};

class ExtractionPolicy : public ArchiverRun {};

TEST_F(ExtractionPolicy, TheSameForBothArchiversInProcessAndAsPrograms) {
    for (Archiver archiver : {Archiver::pkunpak, Archiver::dwc}) {
        for (How how : {How::inProcess, How::asProgram}) {
            for (const ExtractionCase& c : kCases) {
                SCOPED_TRACE(std::string(nameOf(archiver)) + ", " + nameOf(how) + ": " + c.name);
                clear();
                const std::string archiveName = kArchive + extensionOf(archiver);
                const std::string storedName = c.member == std::string(kItself) ? archiveName : c.member;
                const std::string bytes = "the member's bytes\r\n";
                dos::test::writeFile(d() / archiveName, archiveOf(archiver, {{storedName, bytes}}));
                c.arrange(d());
                std::map<std::string, std::string> expected = entries();
                if (c.written != nullptr) expected[c.written] = bytes;

                const Outcome outcome = run(archiver, how, extractCommand(archiver, kArchive, c.options));

                EXPECT_EQ(entries(), expected) << outcome.out << outcome.err;
                EXPECT_EQ(outcome.status, c.refusal == nullptr ? 0 : 1) << outcome.out << outcome.err;
                if (c.refusal != nullptr) {
                    EXPECT_NE(outcome.out.find(c.refusal), std::string::npos) << outcome.out;
                }
                EXPECT_EQ((outcome.out + outcome.err).find(bytes), std::string::npos) << "the member reached the console";
            }
        }
    }
}

// What a later member of the same name does: the unpacker's replaces the
// earlier one (the extraction wrote it), also for a long name, without -o;
// the DWC archiver's is refused (no DWC of its own holds two), the first kept.
TEST_F(ExtractionPolicy, ALaterMemberOfTheSameNameReplacesTheEarlierOneOnlyInAnArc) {
    for (Archiver archiver : {Archiver::pkunpak, Archiver::dwc}) {
        for (const char* name : {"TWICE.TXT", "twice.tar.gz"}) {
            SCOPED_TRACE(std::string(nameOf(archiver)) + ": " + name);
            clear();
            dos::test::writeFile(d() / (kArchive + extensionOf(archiver)), archiveOf(archiver, {{name, "first"}, {name, "second"}}));
            const Outcome outcome = runInProcess(archiver, extractCommand(archiver, kArchive));
            const bool replaces = archiver == Archiver::pkunpak;
            EXPECT_EQ(outcome.status, replaces ? 0 : 1) << outcome.out << outcome.err;
            EXPECT_EQ(dos::test::readFile(d() / name), replaces ? "second" : "first");
        }
        // Names equal but for case are one name to DOS: the first one's spelling
        // stays, with the unpacker's second bytes or the archiver's first.
        SCOPED_TRACE(std::string(nameOf(archiver)) + ": two cases of one name");
        clear();
        dos::test::writeFile(d() / (kArchive + extensionOf(archiver)), archiveOf(archiver, {{"twice.txt", "first"}, {"TWICE.TXT", "second"}}));
        const Outcome outcome = runInProcess(archiver, extractCommand(archiver, kArchive));
        const bool replaces = archiver == Archiver::pkunpak;
        EXPECT_EQ(outcome.status, replaces ? 0 : 1) << outcome.out << outcome.err;
        EXPECT_EQ(dos::test::readFile(d() / "twice.txt"), replaces ? "second" : "first");
        EXPECT_EQ(entries().size(), 2u) << "the archive and one member";
    }
}

// A member that does not check out leaves nothing, whatever its name.
TEST_F(ExtractionPolicy, ADamagedMemberLeavesNothingUnderAnyName) {
    for (Archiver archiver : {Archiver::pkunpak, Archiver::dwc}) {
        for (const char* name : {"BAD.TXT", "bad.longname"}) {
            SCOPED_TRACE(std::string(nameOf(archiver)) + ": " + name);
            clear();
            std::string archive = archiveOf(archiver, {{name, "the bytes that the CRC covers"}});
            archive[archiver == Archiver::pkunpak ? 35 : 5] ^= 0x20;   // a byte of the stored data
            dos::test::writeFile(d() / (kArchive + extensionOf(archiver)), archive);
            const Outcome outcome = runInProcess(archiver, extractCommand(archiver, kArchive));
            // PKUNPAK's status says why (damaged, or encrypted with a password); DWC's is 1.
            EXPECT_EQ(outcome.status, archiver == Archiver::pkunpak ? 3 : 1) << outcome.out << outcome.err;
            EXPECT_NE(outcome.out.find("CRC error"), std::string::npos) << outcome.out;
            EXPECT_EQ(entries().size(), 1u) << "only the archive, no temporary file either";
        }
    }
}

// Two extractions of one archive into one directory at once: every member
// ends up whole, written by one of them, the other refusing it (it is not a
// file that run wrote), and no temporary file stays behind.
TEST_F(ExtractionPolicy, TwoExtractionsAtOnceLeaveEveryMemberWhole) {
    for (Archiver archiver : {Archiver::pkunpak, Archiver::dwc}) {
        SCOPED_TRACE(nameOf(archiver));
        clear();
        std::vector<Member> members;
        for (int i = 0; i < 60; ++i) members.push_back({"M" + std::to_string(i) + ".TXT", std::string(20000 + i, static_cast<char>('a' + i % 26))});
        dos::test::writeFile(d() / (kArchive + extensionOf(archiver)), archiveOf(archiver, members));
        std::vector<std::string> argv{testing_support::program(archiver == Archiver::pkunpak ? "kavren-pkunpak" : "kavren-dwc").string()};
        const std::vector<std::string> arguments = extractCommand(archiver, kArchive);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        testing_support::ProcessOptions options = testing_support::dosRunOptions(homeDirectory());
        options.workingDirectory = d();
        testing_support::PtyProcess first(argv, options);
        testing_support::PtyProcess second(argv, options);
        const int firstStatus = first.wait();
        const int secondStatus = second.wait();
        EXPECT_TRUE(firstStatus == 0 || firstStatus == 1) << first.output();
        EXPECT_TRUE(secondStatus == 0 || secondStatus == 1) << second.output();
        for (const Member& member : members) EXPECT_EQ(dos::test::readFile(d() / member.name), member.data) << member.name;
        EXPECT_TRUE(testing_support::hiddenFiles(d()).empty());
    }
}

}  // namespace
}  // namespace archiver_test
