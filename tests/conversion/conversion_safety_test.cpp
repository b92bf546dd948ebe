// What a run must never do, end to end with the real programs: copy a DWC
// that does not hold exactly its ARC's members, destroy a TEMP.$$$ of the
// user's, share a DOS home with another run, or leave the records and files
// of a killed run in the way.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>

#include "archive/arc/support/archive_builder.h"
#include "archive/common/byte_stream.h"
#include "archive/dwc/dwc_reader.h"
#include "archive/dwc/dwc_writer.h"
#include "kavren_run.h"

namespace conversion_test {
namespace {

using namespace std::chrono_literals;
using testing_support::readFile;
using testing_support::writeFile;

using Members = std::map<std::string, std::string>;  // DOS name -> bytes

const std::string kPrompt = "Form = c:\\XXXX\\XXX or A: or d:\\xxx - ";

using arc_test::storedMember;

// An ARC of stored members, in the order given (names may repeat).
void writeArc(const fs::path& file, const std::vector<arc_test::RawMember>& members) {
    arc_test::ArchiveBuilder builder;
    for (const arc_test::RawMember& member : members) builder.addRaw(member);
    const arc_test::Bytes& bytes = builder.end().bytes();
    writeFile(file, std::string(bytes.begin(), bytes.end()));
}

void writeArc(const fs::path& file, const Members& members) {
    std::vector<arc_test::RawMember> raw;
    for (const auto& [name, bytes] : members) raw.push_back(storedMember(name, bytes));
    writeArc(file, raw);
}

std::string dwcBytes(const Members& members) {
    archive::dwc::MemoryArchiveSink sink;
    archive::dwc::DwcWriter writer(sink);
    for (const auto& [name, bytes] : members) {
        const arc_test::Bytes data = arc_test::bytesOf(bytes);
        archive::dwc::MemoryMemberInput input(data);
        writer.add(name, 1000000000, input);
    }
    writer.finish(0);
    return std::string(sink.bytes().begin(), sink.bytes().end());
}

// The members of a DWC file, decoded in process.
Members dwcMembers(const fs::path& file) {
    const std::string bytes = readFile(file);
    archive::dwc::MemoryRandomAccess source(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    archive::dwc::DwcReader reader(source);
    Members members;
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        archive::MemorySink out;
        const archive::dwc::MemberHeader header = reader.member(i);
        EXPECT_TRUE(reader.extract(header, out).ok()) << header.name;
        members[header.name] = std::string(out.bytes().begin(), out.bytes().end());
    }
    return members;
}

// Every host entry of a directory with its bytes ("<dir>" for a directory).
std::map<std::string, std::string> snapshot(const fs::path& directory) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(directory))
        entries[entry.path().filename()] = entry.is_directory() ? "<dir>" : readFile(entry.path());
    return entries;
}

std::set<std::string> stateRecordsIn(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().starts_with("kavren-dos-")) names.insert(entry.path().filename());
    return names;
}

class ConversionSafety : public KavrenRun {
protected:
    fs::path dwcProgram() const { return driveC() / "DOS" / "DWC.EXE"; }

    // Puts a shell script in the place of DWC.EXE (found by the DOS PATH);
    // the script gets a host PATH of its own.
    void replaceDwc(const std::string& script) {
        fs::remove(dwcProgram());
        writeFile(dwcProgram(), "#!/bin/sh\nPATH=/usr/bin:/bin\n" + script);
        fs::permissions(dwcProgram(), fs::perms::owner_all);
    }

    // A DWC.EXE that makes its first caller wait until release(), then runs
    // the real archiver: a run blocked there holds the home's lock.
    void gateDwc() {
        const fs::path fifo = temp_.path() / "gate";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        gate_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // a writer always there: readers block, never see the end
        ASSERT_GE(gate_, 0);
        replaceDwc("[ -e '" + (temp_.path() / "open").string() + "' ] || read line < '" + fifo.string() + "'\nexec '" +
                   testing_support::program("kavren-dwc").string() + "' \"$@\"\n");
    }
    void release() {
        writeFile(temp_.path() / "open", "");
        const std::string lines(64, '\n');  // one for each caller already waiting
        ASSERT_EQ(write(gate_, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    }
    void TearDown() override {
        if (gate_ >= 0) close(gate_);
        KavrenRun::TearDown();
    }

    std::unique_ptr<testing_support::PtyProcess> onTerminal(const testing_support::ProcessOptions& options = {},
                                                           const std::vector<std::string>& arguments = {}) {
        session().reload();
        std::vector<std::string> argv{testing_support::program("kavren").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return std::make_unique<testing_support::PtyProcess>(argv, options);
    }

    // A run of its own (not of this test's DOS run), with drive A: and its
    // state record in `records`, started in the user's directory.
    testing_support::ProcessOptions ownRun(const fs::path& records) const {
        testing_support::ProcessOptions options;
        options.unsetEnv = {"KAVREN_DOS_STATE"};
        options.setEnv = {{"TMPDIR", records.string()}};
        options.workingDirectory = user();
        return options;
    }
    std::vector<std::string> driveA() const { return {"--drive", "A:=" + diskette().string()}; }

    int gate_ = -1;
};

// The DWC passed its own test but does not hold exactly the ARC's members:
// the work directory is emptied, the reason follows the NOT converted line,
// and the target is as it was.
TEST_F(ConversionSafety, ADwcThatDoesNotMatchItsArcIsNeverCopied) {
    struct Case {
        const char* name;
        std::string base;
        std::vector<arc_test::RawMember> members;
        std::string dwcScript;  // a DWC.EXE in the place of the real one, or none
        std::string reason;
    };
    // "DWC -M= BASE *.*" finds the unpacked BASE.DWC and adds to it: the
    // archive holds OTHER.TXT and A.TXT, and passes its test.
    const std::string nested = dwcBytes({{"OTHER.TXT", "from somewhere else"}});
    // Packs a changed copy of DATA.TXT with its time kept: CRCs and sizes of
    // the new archive are right, its contents are not the ARC's.
    const fs::path reference = temp_.path() / "reference";
    const std::string changing = "if [ \"$1\" = \"-M=\" ]; then touch -r DATA.TXT '" + reference.string() +
                                 "'; printf X | dd of=DATA.TXT bs=1 count=1 conv=notrunc 2>/dev/null; touch -r '" +
                                 reference.string() + "' DATA.TXT; fi\nexec '" + testing_support::program("kavren-dwc").string() +
                                 "' \"$@\"\n";
    const Case cases[] = {
        {"a member named like the new archive", "NESTED", {storedMember("A.TXT", "a"), storedMember("NESTED.DWC", nested)}, "",
         "    member NESTED.DWC of the ARC bears the name of the new archive"},
        {"two members of one name", "TWICE", {storedMember("SAME.TXT", "the first"), storedMember("OTHER.TXT", "o"), storedMember("same.txt", "the later")},
         "", "    member SAME.TXT appears twice in the ARC"},
        {"contents changed before packing", "CHANGED", {storedMember("DATA.TXT", "the original data"), storedMember("KEPT.TXT", "k")}, changing,
         "    member DATA.TXT of the DWC holds other bytes than the ARC's (CRC "},
    };
    const std::string dwcLink = fs::read_symlink(dwcProgram());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = diskette() / c.base;
        writeArc(target / (c.base + ".ARC"), c.members);
        writeFile(target / (c.base + ".DWC"), "the user's earlier archive");
        const auto before = snapshot(target);
        if (!c.dwcScript.empty()) replaceDwc(c.dwcScript);

        testing_support::ProcessResult result = kavren("A:\\" + c.base + "\n");
        fs::remove(dwcProgram());
        fs::create_symlink(dwcLink, dwcProgram());

        EXPECT_EQ(result.status, 1) << result.out << result.err;
        const std::vector<std::string> lines = dosLines(result.out);
        const auto failed = std::find(lines.begin(), lines.end(), "*** " + c.base + " NOT converted - VERIFYING failed");
        ASSERT_NE(failed, lines.end()) << result.out;
        ASSERT_NE(failed + 1, lines.end());
        EXPECT_EQ(failed[1].rfind(c.reason, 0), 0u) << failed[1];
        EXPECT_EQ(result.out.find("COPYING"), std::string::npos) << result.out;
        EXPECT_EQ(lines.back(), "*** 1 archive(s) NOT converted: " + c.base);
        EXPECT_EQ(snapshot(target), before) << "the target changed";
        EXPECT_FALSE(fs::exists(workDirectory()));
    }
}

// Nothing that came out of an archive is ever run: members named like the
// programs the conversion starts lie in the work directory while DWC and
// PKUNPAK run there, and stay data. Each would leave a file outside the
// target (U:\\SENTINEL, the user's directory) if it ran; the batch file also
// calls the real archiver, so that only the sentinel would tell.
TEST_F(ConversionSafety, MembersNamedLikeTheRunsProgramsAreNeverRun) {
    const fs::path sentinel = user() / "SENTINEL";
    const std::string script = "#!/bin/sh\ntouch '" + sentinel.string() + "'\nexec '" +
                               testing_support::program("kavren-dwc").string() + "' \"$@\"\n";
    const std::string batch = "@ECHO ran >U:\\SENTINEL\r\n@C:\\DOS\\DWC.EXE %1 %2 %3\r\n";
    const char* names[] = {"DWC.BAT", "DWC.COM", "DWC.EXE", "PKUNPAK.EXE", "PKUNPAK.BAT", "COMMAND.COM"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string base = "HOSTILE";
        const fs::path target = diskette() / std::string(name).substr(0, std::string(name).find('.'));
        const Members members{{name, std::string(name).ends_with(".BAT") ? batch : script}, {"README.TXT", "harmless"}};
        writeArc(target / (base + ".ARC"), members);
        writeArc(target / "NEXT.ARC", Members{{"OTHER.TXT", "the next archive"}});

        testing_support::ProcessResult result = kavren("A:\\" + target.filename().string() + "\n");
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_FALSE(fs::exists(sentinel)) << "a member ran:\n" << result.out;
        EXPECT_EQ(dwcMembers(target / (base + ".DWC")), members) << result.out;
        EXPECT_EQ(dwcMembers(target / "NEXT.DWC"), (Members{{"OTHER.TXT", "the next archive"}})) << result.out;
        EXPECT_FALSE(fs::exists(workDirectory()));
        fs::remove(sentinel);
    }
}

// Member names that begin like the programs' own temporary files are
// ordinary long names: packed, checked and removed with the rest, never left
// in the work directory as a stranded temporary.
TEST_F(ConversionSafety, MembersNamedLikeTemporaryFilesConvertLikeAnyOther) {
    const Members members{{".kavren-st", "a member"}, {".kavren+temp", "another"}, {"PLAIN.TXT", "plain"}};
    writeArc(diskette() / "DOTS.ARC", members);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        testing_support::ProcessResult result = kavren("A:\n");
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(dwcMembers(diskette() / "DOTS.DWC"), members) << result.out;
        EXPECT_FALSE(fs::exists(workDirectory())) << result.out;
    }
}

// An ARC of nothing but its end marker becomes a DWC of no members.
TEST_F(ConversionSafety, AnEmptyArcBecomesAnEmptyDwc) {
    writeArc(diskette() / "EMPTY.ARC", Members{});
    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    ASSERT_TRUE(fs::exists(diskette() / "EMPTY.DWC")) << result.out;
    EXPECT_EQ(fs::file_size(diskette() / "EMPTY.DWC"), archive::dwc::kTrailerSize);
    EXPECT_TRUE(dwcMembers(diskette() / "EMPTY.DWC").empty());
    EXPECT_NE(result.out.find("No files match *.*"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("NOT converted"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(workDirectory()));
}

// A member dated in the hour that summer time skips converts like any other.
TEST_F(ConversionSafety, AMemberDatedInTheSkippedHourOfSummerTimeConverts) {
    arc_test::RawMember spring = storedMember("SPRING.TXT", "the clocks go forward");
    spring.date = static_cast<std::uint16_t>((41 << 9) | (3 << 5) | 28);  // 2021-03-28
    spring.time = static_cast<std::uint16_t>((2 << 11) | (30 << 5));      // 02:30:00, which CET never shows
    writeArc(diskette() / "SPRING.ARC", std::vector<arc_test::RawMember>{spring, storedMember("OTHER.TXT", "o")});
    RunOptions berlin;
    berlin.setEnv = {{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"}};
    testing_support::ProcessResult result = kavren("A:\n", berlin);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(dwcMembers(diskette() / "SPRING.DWC"), (Members{{"SPRING.TXT", "the clocks go forward"}, {"OTHER.TXT", "o"}}));
}

TEST_F(ConversionSafety, AUsersTempFileStopsTheRunBeforeAnythingIsTouched) {
    writeArc(diskette() / "ONLY.ARC", Members{{"A.TXT", "a"}});
    writeFile(user() / "TEMP.$$$", "the user's own notes");
    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_EQ(result.out, "\r\nOOPS - TEMP.$$$ already exists in the current directory - move it and try again\r\n"
                          "    U:\\TEMP.$$$, in the host folder " + user().string() + "\r\n");
    EXPECT_EQ(readFile(user() / "TEMP.$$$"), "the user's own notes");
    EXPECT_FALSE(fs::exists(workDirectory()));
    EXPECT_FALSE(fs::exists(diskette() / "ONLY.DWC"));
}

// What a run that died (SIGKILL, a full disk) left in kavren's own drive C:
// (the DOS home's drive_c/): its TEMP.$$$ in C:\, where a batch job starts,
// and its work directory, hidden temporaries and all. The next run, holding
// the home's lock, removes them, one line each, and converts.
TEST_F(ConversionSafety, WhatADeadRunLeftInTheHomesOwnDriveCIsRemovedWithALine) {
    writeArc(diskette() / "ONLY.ARC", Members{{"A.TXT", "a"}});
    writeFile(driveC() / "TEMP.$$$", "Z:\\SOMEWHERE\r\n");
    writeFile(workDirectory() / "A.TXT", "an unpacked member");
    writeFile(workDirectory() / ".kavren-st", "a member of the old temporary form");
    writeFile(workDirectory() / ".kavren+temp-staged-4242-1.tmp", "half an archive");
    ASSERT_EQ(session().setCurrentDrive('C'), dos::DosError::none);
    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    const std::vector<std::string> lines = dosLines(result.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Removed TEMP.$$$ of an earlier run that ended early, in C:\\"), lines.end())
        << result.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Removed 3 file(s) of an earlier run that ended early, in C:\\ABCD1234"),
              lines.end())
        << result.out;
    EXPECT_EQ(dwcMembers(diskette() / "ONLY.DWC"), (Members{{"A.TXT", "a"}}));
    EXPECT_FALSE(fs::exists(workDirectory()));
    EXPECT_FALSE(fs::exists(driveC() / "TEMP.$$$"));
}

// Drive C: mapped to a folder of the user's is no place of kavren's own:
// what lies in C:\ABCD1234 there, hidden temporaries too, stops the run, and
// a TEMP.$$$ in its root is the user's.
class UsersDriveC : public ConversionSafety {
protected:
    std::vector<dos::DriveMapping> drives() override {
        fs::create_directories(usersC() / "DOS");
        fs::create_symlink(testing_support::program("kavren-command"), usersC() / "COMMAND.COM");
        fs::create_symlink(testing_support::program("kavren-pkunpak"), usersC() / "DOS" / "PKUNPAK.EXE");
        fs::create_symlink(testing_support::program("kavren-dwc"), usersC() / "DOS" / "DWC.EXE");
        std::vector<dos::DriveMapping> mapped = ConversionSafety::drives();
        mapped.push_back({'C', usersC()});
        return mapped;
    }
    fs::path usersC() const { return temp_.path() / "users-c"; }
};

TEST_F(UsersDriveC, WhatLiesInItsWorkDirectoryStopsTheRun) {
    for (const char* left : {"LEFT.TXT", ".kavren+temp-staged-4242-1.tmp"}) {
        SCOPED_TRACE(left);
        writeArc(diskette() / "ONLY.ARC", Members{{"A.TXT", "a"}});
        fs::remove_all(usersC() / "ABCD1234");
        writeFile(usersC() / "ABCD1234" / left, "of the user's");
        testing_support::ProcessResult result = kavren("A:\n");
        EXPECT_EQ(result.status, 2) << result.out << result.err;
        const std::vector<std::string> lines = dosLines(result.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "OOPS - C:\\ABCD1234 holds files from an earlier run - remove them and try again");
        EXPECT_EQ(lines.back(), "    " + (usersC() / "ABCD1234").string());
        EXPECT_EQ(readFile(usersC() / "ABCD1234" / left), "of the user's");
        EXPECT_FALSE(fs::exists(diskette() / "ONLY.DWC"));
    }
}

TEST_F(UsersDriveC, ATempFileInItsRootIsTheUsers) {
    writeArc(diskette() / "ONLY.ARC", Members{{"A.TXT", "a"}});
    writeFile(usersC() / "TEMP.$$$", "the user's own notes");
    ASSERT_EQ(session().setCurrentDrive('C'), dos::DosError::none);
    testing_support::ProcessResult result = kavren("A:\n");
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_NE(result.out.find("OOPS - TEMP.$$$ already exists in the current directory"), std::string::npos) << result.out;
    EXPECT_EQ(readFile(usersC() / "TEMP.$$$"), "the user's own notes");
}

// A second run of the home is refused while the first holds the lock (it
// waits in DWC.EXE until the test lets it go), and the first is unharmed.
TEST_F(ConversionSafety, ASecondRunIsRefusedWhileTheFirstHoldsTheHome) {
    const Members members{{"A.TXT", "first member"}, {"B.TXT", "second member"}};
    writeArc(diskette() / "FIRST.ARC", members);
    gateDwc();
    auto first = onTerminal();
    ASSERT_TRUE(first->waitFor(kPrompt)) << first->output();
    first->type("A:\r");
    ASSERT_TRUE(first->waitFor("COMPRESSING FIRST")) << first->output();

    testing_support::ProcessResult second = kavren("A:\n");
    EXPECT_EQ(second.status, 2) << second.out << second.err;
    EXPECT_EQ(second.out, "\r\nOOPS - another kavren run is using this DOS home - try again when it ends\r\n");

    release();
    EXPECT_EQ(first->wait(), 0) << first->output();
    EXPECT_EQ(dwcMembers(diskette() / "FIRST.DWC"), members);
    EXPECT_FALSE(fs::exists(workDirectory()));
}

// A signal sent to stop a typed run while DWC.EXE waits, to kavren alone
// (as kill PID does) or to its whole process group (as systemctl stop, a
// closed ssh session or timeout do): the command ends, the rest of the
// archives are not started, everything is put back as after Ctrl-C, and the
// run ends with 128 + the signal.
TEST_F(ConversionSafety, ASignalSentToStopATypedRunEndsItCleanly) {
    struct Case {
        int signal;
        bool toTheGroup;
    };
    for (const Case c : {Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGINT, false}, Case{SIGTERM, true}, Case{SIGHUP, true}}) {
        SCOPED_TRACE(std::string(sigabbrev_np(c.signal)) + (c.toTheGroup ? " to the group" : " to kavren alone"));
        fs::remove_all(diskette());
        writeArc(diskette() / "FIRST.ARC", Members{{"A.TXT", "first"}});
        writeArc(diskette() / "SECOND.ARC", Members{{"B.TXT", "second"}});
        const fs::path gate = temp_.path() / ("gate-" + std::to_string(c.signal) + (c.toTheGroup ? "-group" : ""));
        ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
        replaceDwc("echo WAITING IN DWC\nread line < '" + gate.string() + "'\n");
        testing_support::TempDir records;
        auto run = onTerminal(ownRun(records.path()), driveA());
        ASSERT_TRUE(run->waitFor(kPrompt)) << run->output();
        run->type("A:\r");
        ASSERT_TRUE(run->waitFor("WAITING IN DWC")) << run->output();
        ASSERT_EQ(kill(c.toTheGroup ? -run->pid() : run->pid(), c.signal), 0);
        EXPECT_EQ(run->wait(), 128 + c.signal) << run->output();
        EXPECT_FALSE(run->endedBySignal()) << run->output();
        EXPECT_NE(run->output().find("*** FIRST NOT converted - COMPRESSING failed"), std::string::npos) << run->output();
        EXPECT_EQ(run->output().find("UNarcing SECOND"), std::string::npos) << run->output();
        EXPECT_NE(run->output().find("Processing complete for `A:'"), std::string::npos) << run->output();
        EXPECT_FALSE(fs::exists(workDirectory())) << run->output();
        EXPECT_FALSE(fs::exists(diskette() / "FIRST.DWC"));
        EXPECT_TRUE(stateRecordsIn(records.path()).empty()) << "a run left its DOS state record";
    }
}

// Two runs of one home started together, each on its own target of many
// archives: one is refused before it does anything, and the other's DWCs
// hold exactly their own ARCs' members.
TEST_F(ConversionSafety, OfTwoRunsStartedTogetherOneIsRefusedAndTheOtherConvertsItsOwn) {
    const char* targets[] = {"ONE", "TWO"};
    std::map<std::string, Members> expected;  // "ONE\A1" -> members
    for (const char* target : targets) {
        for (int i = 1; i <= 6; ++i) {
            const std::string base = std::string(1, target[0]) + std::to_string(i);
            Members members{{base + ".TXT", std::string(target) + " " + base}, {"SHARED.TXT", std::string(200 * i, target[1])}};
            writeArc(diskette() / target / (base + ".ARC"), members);
            expected[std::string(target) + "/" + base] = members;
        }
    }
    testing_support::TempDir records;
    std::unique_ptr<testing_support::PtyProcess> runs[] = {onTerminal(ownRun(records.path()), driveA()),
                                                           onTerminal(ownRun(records.path()), driveA())};
    // Whichever took the lock asks for its target; the other ends at once.
    int winner = -1;
    for (auto deadline = std::chrono::steady_clock::now() + 20s; winner < 0 && std::chrono::steady_clock::now() < deadline;) {
        for (int i = 0; i < 2 && winner < 0; ++i)
            if (runs[i]->waitFor(kPrompt, 50ms) && runs[1 - i]->waitFor("OOPS", 50ms)) winner = i;
    }
    ASSERT_GE(winner, 0) << runs[0]->output() << "\n----\n" << runs[1]->output();
    const int loser = 1 - winner;
    EXPECT_EQ(runs[loser]->wait(), 2);
    EXPECT_NE(runs[loser]->output().find("OOPS - another kavren run is using this DOS home - try again when it ends"),
              std::string::npos);
    EXPECT_EQ(runs[loser]->output().find("What SUBDIRECTORY"), std::string::npos);

    const std::string mine = targets[winner], theirs = targets[loser];
    runs[winner]->type("A:\\" + mine + "\r");
    EXPECT_EQ(runs[winner]->wait(60s), 0) << runs[winner]->output();
    for (const auto& [name, members] : expected) {
        const fs::path dwc = diskette() / (name + ".DWC");
        if (name.starts_with(mine)) {
            EXPECT_EQ(dwcMembers(dwc), members) << name;
        } else {
            EXPECT_FALSE(fs::exists(dwc)) << name;
        }
    }
    EXPECT_TRUE(stateRecordsIn(records.path()).empty()) << "a run left its DOS state record";
}

// A run killed at its prompt leaves its DOS state record; the next run of
// the home removes it.
TEST_F(ConversionSafety, TheNextRunRemovesTheStateRecordOfAKilledRun) {
    testing_support::TempDir records;
    auto killed = onTerminal(ownRun(records.path()), driveA());
    ASSERT_TRUE(killed->waitFor(kPrompt)) << killed->output();
    const std::set<std::string> left = stateRecordsIn(records.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->rfind("kavren-dos-" + std::to_string(killed->pid()) + "-", 0), 0u) << *left.begin();
    ASSERT_EQ(kill(killed->pid(), SIGKILL), 0);
    EXPECT_EQ(killed->wait(), 128 + SIGKILL);
    ASSERT_EQ(stateRecordsIn(records.path()), left);

    writeArc(diskette() / "ONLY.ARC", Members{{"A.TXT", "a"}});
    testing_support::ProcessOptions next = ownRun(records.path());
    next.input = "A:\n";
    std::vector<std::string> argv{testing_support::program("kavren").string()};
    for (const std::string& argument : driveA()) argv.push_back(argument);
    testing_support::ProcessResult result = testing_support::run(argv, next);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(stateRecordsIn(records.path()).empty());
    EXPECT_EQ(dwcMembers(diskette() / "ONLY.DWC"), (Members{{"A.TXT", "a"}}));
}

}  // namespace
}  // namespace conversion_test
