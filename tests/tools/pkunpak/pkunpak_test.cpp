// kavren-pkunpak end to end: real archives on drive A:, extracted into the
// current DOS directory D:\, with exit statuses, messages and what is (and is
// not) left on disk.

#include <fstream>

#include "archive/arc/support/archive_builder.h"
#include "archive/arc/support/decode_all.h"
#include "archive/arc/support/sha256.h"
#include "dos/session.h"
#include "pkunpak_fixture.h"

namespace pkunpak_test {

namespace {

// A file that can't be opened reads as an empty string, so comparing the result with expected text
// also fails when the file is missing. Binary mode keeps "\r\n" as it was written.
std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content of an existing file. The temporary stream is closed at the end of the
// statement, so the text is on disk before the next run of the unpacker starts.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using Pkunpak = PkunpakRun;

TEST_F(Pkunpak, ExtractsEveryGoodFixtureWithItsContentsAndTimes) {
    for (const auto& [archive, members] : arc_test::readManifest()) {
        SCOPED_TRACE(archive);
        clearWork();
        // A lower-case host name, named without extension and in upper case from DOS.
        std::string base = archive.substr(0, std::min<std::size_t>(8, archive.find('.')));
        // The base is cut to eight characters to make a valid DOS name: "no-end-marker.arc" would
        // become "no-end-m.arc", while "stored.arc" keeps its name. A name without a dot works
        // too, since find then gives npos and the minimum is 8.
        addArchive(archive, base + ".arc");
        std::string dosBase = base;
        for (char& c : dosBase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto run = pkunpak({"A:\\" + dosBase});
        ASSERT_EQ(run.status, 0) << run.output;
        // The fixture is decoded here as well, but only for the header stamps. The contents are
        // judged by the manifest's hashes, so a decoding error shared with the unpacker would
        // still show.
        auto decoded = arc_test::decodeAll(arc_test::readFileBytes(arc_test::arcFixturesDir() + archive));
        std::set<std::string> expectedFiles;
        for (std::size_t i = 0; i < members.size(); ++i) {
            SCOPED_TRACE(members[i].member);
            fs::path file = work_ / members[i].member;
            expectedFiles.insert(members[i].member);
            EXPECT_EQ(arc_test::sha256Hex(arc_test::readFileBytes(file.string())), members[i].sha256);
            // Index i is used for both lists, so the manifest has to name the members in archive
            // order.
            EXPECT_EQ(modified(file), dos_time::toUnixTime(decoded.members[i].entry.header.stamp));
            EXPECT_TRUE(contains(run.output, "Extracting " + members[i].member));
        }
        // The sets must be equal, so a stray or staged file left in the directory fails the test
        // as surely as a missing member. This is why the directory is cleared for each archive.
        EXPECT_EQ(workFiles(), expectedFiles);
    }
}

struct DamageCase {
    std::string fixture;
    std::string hostName;
    int status;
    // The exact set of names left in the work directory, not a minimum.
    std::set<std::string> written;
    // Each entry must occur somewhere in the output. Order and further messages are not checked,
    // and an empty list checks nothing about messages.
    std::vector<std::string> messages;
};

TEST_F(Pkunpak, DamagedArchivesLeaveOnlyVerifiedMembers) {
    // Warnings alone keep status 0: a skipped prefix, a missing end marker or Ctrl-Z padding still
    // gives every member. A bad member doesn't stop the run where the next header can be found, so
    // LAST.TXT is written after STRANGE.DAT is refused.
    const DamageCase cases[] = {
        {"truncated.arc", "trunc.arc", 4, {"ESCAPES.BIN"}, {"PHASES.TXT: truncated archive"}},
        {"flipped.arc", "flipped.arc", 3, {"EMPTY.TXT", "ONE.TXT"}, {"RANDOM.BIN: damaged, or encrypted with a password (CRC error), not written"}},
        // Encrypted by arc with a password: nothing in the headers says so.
        {"secret.arc", "secret.arc", 3, {},
         {"ESCAPES.BIN: damaged, or encrypted with a password (crunched data packed with 95 bits, not 12), not written",
          "ONE.TXT: damaged, or encrypted with a password (CRC error), not written",
          "TEXT.TXT: damaged, or encrypted with a password (squeezed data has an invalid decode tree"}},
        {"unknown-method.arc", "unknown.arc", 5, {"FIRST.TXT", "LAST.TXT"}, {"STRANGE.DAT: unsupported (unknown method 12), not written"}},
        // Paths, drives, "..", an empty name and control bytes are refused;
        // device names and other safe names that are no 8.3 names are written
        // under their own bytes.
        {"unsafe-names.arc", "unsafe.arc", 1, {"GOOD.TXT", "CON", "NUL.TXT", "A*B.TXT", "EVIL 7.TXT"},
         {"..\\EVIL1.TXT: unsafe name", "C:EVIL5.TXT: unsafe name", "\\x01EVIL6.TXT: unsafe name", "Extracting CON (Stored) OK"}},
        {"absurd-size.arc", "absurd.arc", 4, {"BEFORE.TXT"}, {"ABSURD.BIN: truncated archive"}},
        {"not-arc.arc", "notarc.arc", 2, {}, {"not an ARC archive"}},
        {"arc6-items.arc", "arc6.arc", 1, {"FIRST.TXT", "LAST.TXT"}, {"SUB\\INNER.TXT: in a subdirectory"}},
        {"sfx-prefix.arc", "sfx.arc", 0, {"EMPTY.TXT", "ONE.TXT", "RANDOM.BIN"}, {"Warning: A:\\SFX.ARC: 3 bytes before the first member skipped"}},
        {"no-end-marker.arc", "noend.arc", 0, {"EMPTY.TXT", "ONE.TXT", "RANDOM.BIN"}, {"no end marker"}},
        {"ctrlz-padded.arc", "padded.arc", 0, {"EMPTY.TXT", "ONE.TXT", "RANDOM.BIN"},
         {"Warning: A:\\PADDED.ARC: the archive has no end marker; 112 bytes of Ctrl-Z padding after the last member ignored"}},
        {"junk-after-end.arc", "junk.arc", 0, {"EMPTY.TXT", "ONE.TXT", "RANDOM.BIN"}, {}},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        clearWork();
        addArchive(c.fixture, c.hostName);
        auto run = pkunpak({"A:\\" + c.hostName});
        // EXPECT rather than ASSERT lets the remaining fixtures run after one has failed.
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(workFiles(), c.written) << run.output;
        for (const std::string& message : c.messages) EXPECT_TRUE(contains(run.output, message)) << run.output;
    }
}

// The exit status names the first failure that has a reason of its own
// (3 damaged or encrypted, 4 truncated, 5 unsupported method); a failure
// without one (a refused name) gives 1 only when nothing else failed.
TEST_F(Pkunpak, TheExitStatusNamesTheFirstReasonMet) {
    using arc_test::ArchiveBuilder;
    arc_test::RawMember damaged = arc_test::storedMember("BAD.TXT", "stored bytes\r\n");
    // Flipping one bit of the stored checksum makes the data fail its CRC check while sizes and
    // layout stay valid, so the following member can still be reached.
    damaged.crc ^= 1;
    arc_test::RawMember unknown = arc_test::storedMember("ODD.DAT", "?");
    unknown.method = 12;
    const arc_test::RawMember refused = arc_test::storedMember("..\\UP.TXT", "up\r\n");
    const arc_test::RawMember good = arc_test::storedMember("GOOD.TXT", "good\r\n");
    // No end marker is added, so the last bytes belong to GOOD.TXT. Taking off three of them ends
    // the archive inside that member's six bytes of data, after the damaged one has been met.
    arc_test::Bytes cutShort = ArchiveBuilder().addRaw(damaged).addRaw(good).bytes();
    cutShort.resize(cutShort.size() - 3);
    // Here the first member is whole and only the second is cut, so truncation is the first
    // failure met and the status is 4.
    arc_test::Bytes goodThenCut = ArchiveBuilder().addRaw(good).addRaw(good).bytes();
    goodThenCut.resize(goodThenCut.size() - 3);
    struct Case {
        const char* what;
        arc_test::Bytes archive;
        std::vector<std::string> options;
        int status;
    };
    // The same cut archive gives 3 when extracted or tested, because BAD.TXT fails its CRC before
    // the end is reached. Listing it gives 4, as only the cut is reported there. In the first case
    // the refused name has no status of its own, so the later damage decides: 3, not 1.
    const Case cases[] = {
        {"a refused name, then damage", ArchiveBuilder().addRaw(refused).addRaw(damaged).end().bytes(), {}, 3},
        {"an unknown method, then damage", ArchiveBuilder().addRaw(unknown).addRaw(damaged).end().bytes(), {}, 5},
        {"damage, then the archive ends inside a member", cutShort, {}, 3},
        {"a member, then no header where the next should be", ArchiveBuilder().addRaw(good).addBytes({'X'}).bytes(), {}, 3},
        {"testing the same", cutShort, {"-t"}, 3},
        {"a good member, then the end inside the next", goodThenCut, {}, 4},
        {"listing an archive cut short", cutShort, {"-v"}, 4},
        {"a refused name alone", ArchiveBuilder().addRaw(refused).addRaw(good).end().bytes(), {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearWork();
        std::ofstream(arcs_ / "CASE.ARC", std::ios::binary).write(reinterpret_cast<const char*>(c.archive.data()), static_cast<std::streamsize>(c.archive.size()));
        // Options are copied first and the archive name appended, because the case is const and
        // the name has to follow the options.
        std::vector<std::string> arguments = c.options;
        arguments.push_back("A:\\CASE");
        auto run = pkunpak(arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
    }
}

TEST_F(Pkunpak, ArchiveNotFoundIsOneLineAndStatusTwo) {
    auto run = pkunpak({"A:\\NOTHERE"});
    EXPECT_EQ(run.status, 2);
    // Compared whole, not searched, so a second line on the error stream would fail. The name
    // shows the .ARC that was added to the argument.
    EXPECT_EQ(run.errors, "kavren-pkunpak: A:\\NOTHERE.ARC: archive not found\n");
}

TEST_F(Pkunpak, ExistingFilesAreOverwrittenOnlyWithTheOption) {
    addArchive("stored.arc", "stored.arc");
    writeText(work_ / "ONE.TXT", "mine");
    auto run = pkunpak({"A:\\STORED"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.output, "ONE.TXT: exists, not overwritten (use -o)")) << run.output;
    EXPECT_EQ(contentOf(work_ / "ONE.TXT"), "mine");

    run = pkunpak({"-o", "A:\\STORED"});
    EXPECT_EQ(run.status, 0) << run.output;
    // The archived ONE.TXT is one byte long and "mine" is four, so the size alone proves the
    // replacement.
    EXPECT_EQ(contentOf(work_ / "ONE.TXT").size(), 1u);

    writeText(work_ / "ONE.TXT", "mine");
    fs::permissions(work_ / "ONE.TXT", fs::perms::owner_read | fs::perms::group_read);
    // The pattern limits the run to the one read-only file. Status 1 therefore comes from that
    // file, and shows that -o does not override the missing write permission.
    run = pkunpak({"-o", "A:\\STORED", "ONE.TXT"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.output, "ONE.TXT: read-only file exists")) << run.output;
    EXPECT_EQ(contentOf(work_ / "ONE.TXT"), "mine");
}

TEST_F(Pkunpak, ALaterMemberOfTheSameNameReplacesTheEarlierWithAWarning) {
    addArchive("duplicates.arc", "dup.arc");
    auto run = pkunpak({"A:\\DUP"});
    // No -o is given: a file written earlier in the same run does not count as an existing file
    // that blocks the later member.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(contentOf(work_ / "SAME.TXT"), "the later SAME.TXT\r\n");
    EXPECT_TRUE(contains(run.output, "Warning: SAME.TXT replaces the earlier member of the same name")) << run.output;
    EXPECT_EQ(workFiles(), (std::set<std::string>{"SAME.TXT", "OTHER.TXT"}));
}

TEST_F(Pkunpak, TestingWritesNothing) {
    addArchive("crunched.arc", "crunched.arc");
    addArchive("flipped.arc", "flipped.arc");
    auto good = pkunpak({"-t", "A:\\CRUNCHED.ARC"});
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_TRUE(contains(good.output, "Testing PHASES.TXT (Crunched) OK")) << good.output;
    auto bad = pkunpak({"-t", "A:\\FLIPPED"});
    EXPECT_EQ(bad.status, 3);
    EXPECT_TRUE(contains(bad.output, "Testing RANDOM.BIN: damaged, or encrypted with a password (CRC error)")) << bad.output;
    // Checked after both runs, so it covers the good archive and the damaged one.
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(Pkunpak, ListingShowsEveryMember) {
    addArchive("squeezed.arc", "squeezed.arc");
    auto run = pkunpak({"-v", "A:\\SQUEEZED"});
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* part : {"SKEWED.BIN", "4000", "Squeezed", "01-01-25  12:00:00", "e3c3", "TEXT.TXT", "Total 2"})
        EXPECT_TRUE(contains(run.output, part)) << part << "\n" << run.output;
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(Pkunpak, PatternsSelectMembers) {
    addArchive("crunch5.arc", "crunch5.arc");
    auto run = pkunpak({"A:\\CRUNCH5", "*.TXT"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(workFiles(), (std::set<std::string>{"TEXT.TXT", "EMPTY.TXT", "ONE.TXT"}));
    auto none = pkunpak({"A:\\CRUNCH5", "*.DOC"});
    // A pattern that selects nothing is a failure, not an empty success.
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(contains(none.output, "no member matches")) << none.output;
}

TEST_F(Pkunpak, NeverOverwritesTheArchiveItReads) {
    // An archive holding a member named like itself, read from the current directory.
    arc_test::RawMember self;
    self.name = "SELF.ARC";
    self.data = arc_test::bytesOf("not the archive");
    // Size and checksum have to match the data, so that the member is refused for its target and
    // not reported as damaged.
    self.originalSize = static_cast<std::uint32_t>(self.data.size());
    self.crc = arc_test::crcOf(self.data);
    const arc_test::Bytes archive = arc_test::ArchiveBuilder().addRaw(self).end().bytes();
    // Written to the work directory, not to drive A:, so that the member's target is the very file
    // being read.
    std::ofstream(work_ / "SELF.ARC", std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    // With -o the ordinary refusal to replace existing files is out of the way, and only the check
    // for the archive itself can protect it.
    auto run = pkunpak({"-o", "SELF"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.output, "SELF.ARC: is the archive itself, not overwritten")) << run.output;
    EXPECT_TRUE(arc_test::readFileBytes((work_ / "SELF.ARC").string()) == archive);
}

TEST_F(Pkunpak, AnArchiveOfNoMembersUnpacksToNothingAndSucceeds) {
    // The archive consists of its end marker alone. It is still recognised as an archive, unlike
    // not-arc.arc, which gives status 2.
    const arc_test::Bytes empty = arc_test::ArchiveBuilder().end().bytes();
    std::ofstream(arcs_ / "EMPTY.ARC", std::ios::binary).write(reinterpret_cast<const char*>(empty.data()), static_cast<std::streamsize>(empty.size()));
    for (const char* option : {"", "-t"}) {
        SCOPED_TRACE(option);
        // An empty option is left out of the argument list instead of being passed as an empty
        // argument.
        auto run = pkunpak(*option ? std::vector<std::string>{option, "A:\\EMPTY"} : std::vector<std::string>{"A:\\EMPTY"});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(workFiles().empty());
    }
}

// A file-size limit makes the write fail: the unpacker is not killed by the
// SIGXFSZ it raises, reports the member and leaves no staged file behind.
TEST_F(Pkunpak, AFileSizeLimitIsAWriteErrorThatLeavesNothing) {
    arc_test::ArchiveBuilder builder;
    // Four bytes fit under the limit set below and 20000 do not, whether the shell counts its 8
    // blocks as 512 bytes (4096) or 1024 (8192).
    builder.add("SMALL.TXT", 2, arc_test::bytesOf("fits")).add("LARGE.BIN", 2, arc_test::Bytes(20000, 'L')).end();
    std::ofstream(arcs_ / "BIG.ARC", std::ios::binary).write(reinterpret_cast<const char*>(builder.bytes().data()), static_cast<std::streamsize>(builder.bytes().size()));
    // The limit is set in a shell of its own, so the test process is not bound by it. The program
    // path becomes $0 and the archive name "$@"; exec then replaces the shell, so the status is
    // the unpacker's own.
    auto run = runIn({"/bin/sh", "-c", "ulimit -f 8; exec \"$0\" \"$@\"", testing_support::program("kavren-pkunpak").string(), "A:\\BIG"}, work_);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(contains(run.output, "LARGE.BIN: write: insufficient disk space, not written")) << run.output;
    EXPECT_EQ(workFiles(), (std::set<std::string>{"SMALL.TXT"}));
}

TEST_F(Pkunpak, PatternsMatchLowerCaseMemberNames) {
    arc_test::ArchiveBuilder builder;
    builder.add("readme.txt", 2, arc_test::bytesOf("read me\r\n")).add("prog.exe", 2, arc_test::bytesOf("MZ")).end();
    std::ofstream(arcs_ / "lower.arc", std::ios::binary).write(reinterpret_cast<const char*>(builder.bytes().data()), static_cast<std::streamsize>(builder.bytes().size()));
    auto run = pkunpak({"A:\\LOWER", "*.txt"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(workFiles(), (std::set<std::string>{"readme.txt"}));  // in its own spelling
}

TEST_F(Pkunpak, ExtractsIntoTheCurrentDosDirectoryOfTheRun) {
    // This test process begins a DOS run and changes directory, as the
    // interpreter would before starting PKUNPAK; PKUNPAK joins the run.
    fs::create_directory(work_ / "SUB");
    addArchive("stored.arc", "stored.arc");
    // A new run sets a DOS PATH and COMSPEC in this process; the host ones come back after.
    const std::string hostPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* comspec = std::getenv("COMSPEC");
    // Copied before the environment changes, since the pointer from getenv may not outlast that.
    // The optional keeps an unset variable apart from an empty one.
    const std::optional<std::string> hostComspec = comspec ? std::optional<std::string>(comspec) : std::nullopt;
    setenv("KAVREN_HOME", home_.c_str(), 1);
    setenv("KAVREN_PROGRAM_DIR", KAVREN_BIN_DIR, 1);
    // Cleared before the session is made, so that no state from the caller's environment is
    // carried into it.
    unsetenv("KAVREN_DOS_STATE");
    {
        // The session has to live until the unpacker has finished, and the block ends it before
        // the host variables are put back.
        dos::Session session;
        ASSERT_EQ(session.setCurrentDrive('D'), dos::DosError::none);
        ASSERT_EQ(session.changeDirectory("\\SUB"), dos::DosError::none);
        // The host working directory is deliberately not the work directory, so files can reach
        // SUB only through the DOS drive and directory set above.
        auto run = runIn({testing_support::program("kavren-pkunpak").string(), "A:\\STORED"}, temp_.path(), true);
        EXPECT_EQ(run.status, 0) << run.output;
    }
    setenv("PATH", hostPath.c_str(), 1);
    if (hostComspec) {
        setenv("COMSPEC", hostComspec->c_str(), 1);
    } else {
        unsetenv("COMSPEC");
    }
    // Nothing was written to the root of D:, only the directory made at the start is there.
    EXPECT_EQ(workFiles(), (std::set<std::string>{"SUB"}));
    std::set<std::string> inSub;
    for (const auto& entry : fs::directory_iterator(work_ / "SUB")) inSub.insert(entry.path().filename().string());
    EXPECT_EQ(inSub, (std::set<std::string>{"EMPTY.TXT", "ONE.TXT", "RANDOM.BIN"}));
}

TEST_F(Pkunpak, TakesAHostPathFromAHostShell) {
    addArchive("stored.arc", "stored.arc");
    // A host path also gets its extension added: the argument ends in "stored" and the file is
    // stored.arc.
    auto run = pkunpak({(arcs_ / "stored").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(workFiles(), (std::set<std::string>{"EMPTY.TXT", "ONE.TXT", "RANDOM.BIN"}));
}

TEST_F(Pkunpak, AnswersHelpAndVersion) {
    auto help = pkunpak({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.output, "Usage: kavren-pkunpak [-t|-v]"));
    auto version = pkunpak({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(contains(version.output, "kavren-pkunpak"));
    // A call without arguments gives 2, the same status as an archive that is not found.
    EXPECT_EQ(pkunpak({}).status, 2);
}

}  // namespace

}  // namespace pkunpak_test
