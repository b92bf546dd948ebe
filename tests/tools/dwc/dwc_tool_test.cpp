// kavren-dwc as a user and the conversion run use it: real files in a
// temporary directory, a real DOS home, the program run as a process.

#include <gtest/gtest.h>

#include <algorithm>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/common/crc16.h"
#include "archive/dwc/dwc_reader.h"
#include "archive/dwc/dwc_writer.h"
#include "archive/dwc/dwc_test_data.h"
#include "dos/dos_name.h"
#include "dwc_tool_support.h"

namespace dwc_tool_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using dwc_test::operator<<;

std::string textOf(std::size_t size) {
    std::string text;
    for (int line = 0; text.size() < size; ++line) text += "Line " + std::to_string(line) + " of the member, with some words.\r\n";
    text.resize(size);
    return text;
}

// Words in a pseudo-random order: text on which the choice of strings matters.
std::string wordsOf(std::size_t size) {
    Bytes text = dwc_test::textBytes(size);
    return std::string(text.begin(), text.end());
}

std::string randomOf(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

struct Member {
    std::string name;
    std::string data;
    std::uint8_t pathSize = 0;   // > 0: the data is followed by a path string of this size
};

// Writes an archive with any member names, as another program might have made it.
void writeArchive(const fs::path& file, const std::vector<Member>& members) {
    archive::dwc::MemoryArchiveSink sink;
    archive::dwc::DwcWriter writer(sink);
    for (const Member& member : members) {
        Bytes data(member.data.begin(), member.data.end());
        if (member.pathSize == 0) {
            archive::dwc::MemoryMemberInput input(data);
            writer.add(member.name, 1000000000, input);
            continue;
        }
        archive::dwc::MemberHeader header;
        header.name = member.name;
        header.originalSize = header.compressedSize = static_cast<std::uint32_t>(data.size());
        header.methodByte = static_cast<std::uint8_t>(archive::dwc::Method::stored);
        header.crc = archive::Crc16::of(data);
        header.pathSize = member.pathSize;
        data.resize(data.size() + member.pathSize, '\\');
        data.back() = 0;
        archive::MemorySource block(data);
        writer.copy(header, block);
    }
    writer.finish(0);
    testing_support::writeFile(file, std::string(sink.bytes().begin(), sink.bytes().end()));
}

std::vector<std::string> memberNames(const fs::path& file) {
    std::string bytes = testing_support::readFile(file);
    archive::dwc::MemoryRandomAccess source(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    archive::dwc::DwcReader reader(source);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) names.push_back(reader.member(i).name);
    return names;
}

bool hasLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

class DwcTool : public testing::Test, public DwcWorkspace {};

TEST_F(DwcTool, PackThenExtractKeepsNamesSizesAndTimes) {
    std::map<std::string, std::string> files = {{"readme.txt", textOf(30000)},  {"EMPTY.DAT", ""},
                                                {"RANDOM.BIN", randomOf(20000)}, {"longfilename.text", textOf(100)},
                                                {"ONE", "x"}};
    std::int64_t when = 700000000;
    for (const auto& [name, data] : files) write(name, data, when += 3600);

    ProcessResult packed = dwc({"a", "PACK", "*.*"});
    ASSERT_EQ(packed.status, 0) << packed.err;
    fs::create_directory(path("OUT"));
    ProcessResult extracted = dwc({"x", "..\\PACK"}, path("OUT"));
    ASSERT_EQ(extracted.status, 0) << extracted.out << extracted.err;

    // Each comes back under its own name where a member's name field holds
    // it ("readme.txt" too), else under its DOS name.
    for (const auto& [name, data] : files) {
        const std::string stored = dos::isSafeLongName(name) ? name : dos::shortNameOf(name);
        fs::path out = path("OUT") / stored;
        ASSERT_TRUE(fs::exists(out)) << stored;
        EXPECT_EQ(testing_support::readFile(out), data) << stored;
        EXPECT_EQ(modified(out), modified(path(name))) << stored;
    }
    EXPECT_EQ(contents(path("OUT")).size(), files.size());
}

TEST_F(DwcTool, MoveTakesEveryFileButTheArchiveAndDeletesThemAfterwards) {
    write("A.TXT", textOf(5000));
    write("B.BIN", randomOf(3000));
    write("FOO.DWC", "");   // not yet an archive: "*.*" matches it, yet it must not go into itself
    fs::remove(path("FOO.DWC"));

    ProcessResult first = dwc({"-M=", "FOO", "*.*"});
    ASSERT_EQ(first.status, 0) << first.err;
    write("C.TXT", textOf(700));
    ProcessResult second = dwc({"-M=", "FOO", "*.*"});
    ASSERT_EQ(second.status, 0) << second.err;

    auto left = contents(work());
    ASSERT_EQ(left.size(), 1u) << "only the archive stays, no temporary file";
    EXPECT_EQ(left.begin()->first, "FOO.DWC");
    EXPECT_EQ(memberNames(path("FOO.DWC")), (std::vector<std::string>{"A.TXT", "B.BIN", "C.TXT"}));
    ProcessResult tested = dwc({"-T", "FOO"});
    EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
    EXPECT_NE(tested.out.find("No errors detected in 3 members"), std::string::npos) << tested.out;
}

// The conversion hands the interpreter "DWC -M= FOO *.*" and "DWC -T FOO";
// inside that DOS run every name is a DOS name.
TEST_F(DwcTool, MovesAndTestsWhenRunByTheInterpreter) {
    fs::path interpreter = testing_support::program("kavren-command");
    if (!fs::exists(interpreter)) GTEST_SKIP() << "kavren-command is not built";
    write("readme.txt", textOf(3000));
    write("DATA.BIN", randomOf(500));
    testing_support::ProcessOptions options = testing_support::dosRunOptions(work().parent_path() / "home");
    options.workingDirectory = work();
    ProcessResult moved = testing_support::run({interpreter.string(), "/C", "DWC -M= foo *.*"}, options);
    ASSERT_EQ(moved.status, 0) << moved.out << moved.err;
    ProcessResult tested = testing_support::run({interpreter.string(), "/C", "DWC -T FOO"}, options);
    EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
    EXPECT_EQ(contents(work()).size(), 1u);
    EXPECT_EQ(memberNames(path("FOO.DWC")), (std::vector<std::string>{"DATA.BIN", "readme.txt"}));
    // The lines name each member as DOS sees it.
    EXPECT_NE(moved.out.find("Adding   README.TXT  "), std::string::npos) << moved.out;
    EXPECT_NE(tested.out.find("  README.TXT    OK"), std::string::npos) << tested.out;
}

// "DWC -M= FOO *.*" in the work directory of an empty ARC: wildcards that
// match nothing make a valid archive without members, which the other
// commands read.
TEST_F(DwcTool, WildcardsThatMatchNothingMakeAnEmptyArchive) {
    ProcessResult moved = dwc({"-M=", "FOO", "*.*"});
    ASSERT_EQ(moved.status, 0) << moved.out << moved.err;
    EXPECT_NE(moved.out.find("No files match *.*: no members added to FOO.DWC"), std::string::npos) << moved.out;
    EXPECT_EQ(fs::file_size(path("FOO.DWC")), archive::dwc::kTrailerSize);
    EXPECT_TRUE(memberNames(path("FOO.DWC")).empty());
    EXPECT_EQ(contents(work()).size(), 1u) << "no temporary file";

    ProcessResult tested = dwc({"-T", "FOO"});
    EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
    EXPECT_NE(tested.out.find("No errors detected in 0 members"), std::string::npos) << tested.out;
    EXPECT_EQ(dwc({"l", "FOO"}).status, 0);
    fs::create_directory(path("OUT"));
    EXPECT_EQ(dwc({"x", "..\\FOO"}, path("OUT")).status, 0);
    EXPECT_TRUE(fs::is_empty(path("OUT")));
}

// Best compression, asked for by -B or by default through DWCOPT: a smaller
// archive of the same members, which tests clean; -B and DWCOPT=-B write the
// same archive (but for its time, in bytes 11 to 8 from the end).
TEST_F(DwcTool, BestCompressionPacksTheSameMembersSmaller) {
    std::map<std::string, std::string> files = {{"LONG.TXT", wordsOf(400000)}, {"SHORT.TXT", wordsOf(20000)}, {"RANDOM.BIN", randomOf(30000)}, {"EMPTY.DAT", ""}};
    fs::create_directory(path("SRC"));
    for (const auto& [name, data] : files) write("SRC/" + name, data);
    ASSERT_EQ(dwc({"a", "..\\STD", "*.*"}, path("SRC")).status, 0);
    ASSERT_EQ(dwc({"a", "-B", "..\\BEST", "*.*"}, path("SRC")).status, 0);
    ProcessResult byDefault = dwcWithDefaults("-B", {"a", "DEFAULT", "SRC\\*.*"});
    ASSERT_EQ(byDefault.status, 0) << byDefault.err;

    std::string standard = testing_support::readFile(path("STD.DWC"));
    std::string best = testing_support::readFile(path("BEST.DWC"));
    std::string fromDefault = testing_support::readFile(path("DEFAULT.DWC"));
    EXPECT_LT(best.size(), standard.size());
    ASSERT_EQ(fromDefault.size(), best.size());
    for (std::string* archive : {&best, &fromDefault}) archive->replace(archive->size() - 11, 4, 4, '\0');
    EXPECT_TRUE(fromDefault == best);

    ProcessResult tested = dwcWithDefaults("-B", {"-T", "BEST"});
    EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
    fs::create_directory(path("OUT"));
    ASSERT_EQ(dwc({"x", "..\\BEST"}, path("OUT")).status, 0);
    for (const auto& [name, data] : files) EXPECT_EQ(testing_support::readFile(path("OUT") / name), data) << name;
}

// Limits this process, and so the archiver it starts, to one processor for
// as long as it lives.
class OneProcessor {
public:
    OneProcessor() {
        sched_getaffinity(0, sizeof all_, &all_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &all_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof all_, &all_); }

private:
    cpu_set_t all_{};
};

// One processor packs straight into the archive, several pack in workers
// that keep a member in memory or, once its packed bytes outgrow the bound,
// in a scratch file: every way writes the same archive. RANDOM.BIN spills
// and is stored, the others pack in memory; ONE.TXT alone is one file.
TEST_F(DwcTool, OneProcessorOrManyWriteTheSameArchive) {
    const std::map<std::string, std::string> files = {{"RANDOM.BIN", randomOf(600000)}, {"LONG.TXT", wordsOf(700000)},
                                                      {"SHORT.TXT", wordsOf(5000)}, {"EMPTY.DAT", ""}};
    fs::create_directory(path("SRC"));
    for (const auto& [name, data] : files) write("SRC/" + name, data);
    write("ONE.TXT", wordsOf(300000));
    for (const std::string option : {"", "-B"}) {
        SCOPED_TRACE("option " + option);
        std::vector<std::string> archives;
        for (const bool one : {true, false}) {
            const std::string name = one ? "ONECPU" : "ALLCPU";
            std::vector<std::string> arguments = {"a", "..\\" + name, "*.*"};
            if (!option.empty()) arguments.insert(arguments.begin() + 1, option);
            std::optional<OneProcessor> limited;
            if (one) limited.emplace();
            ProcessResult packed = dwc(arguments, path("SRC"));
            ASSERT_EQ(packed.status, 0) << packed.err;
            limited.reset();
            std::string bytes = testing_support::readFile(path(name + ".DWC"));
            bytes.replace(bytes.size() - 11, 4, 4, '\0');   // the archive's own time
            archives.push_back(bytes);
            fs::remove_all(path("OUT"));
            fs::create_directory(path("OUT"));
            ASSERT_EQ(dwc({"x", "..\\" + name}, path("OUT")).status, 0);
            for (const auto& [member, data] : files) EXPECT_TRUE(testing_support::readFile(path("OUT") / member) == data) << member;
        }
        EXPECT_TRUE(archives[0] == archives[1]);

        std::vector<std::string> single = {"a", "ONE", "ONE.TXT"};
        if (!option.empty()) single.insert(single.begin() + 1, option);
        fs::remove(path("ONE.DWC"));
        ASSERT_EQ(dwc(single).status, 0);
        fs::remove_all(path("OUT"));
        fs::create_directory(path("OUT"));
        ASSERT_EQ(dwc({"x", "..\\ONE"}, path("OUT")).status, 0);
        EXPECT_TRUE(testing_support::readFile(path("OUT") / "ONE.TXT") == wordsOf(300000));
    }
}

TEST_F(DwcTool, RefusesAnUnknownDefaultOptionBeforeDoingAnything) {
    write("A.TXT", textOf(1000));
    ProcessResult packed = dwcWithDefaults("-B -Q", {"-M=", "FOO", "*.*"});
    EXPECT_EQ(packed.status, 2);
    EXPECT_EQ(packed.err, "kavren-dwc: DWCOPT: unknown option '-Q' (DWCOPT may hold only -B)\nTry 'kavren-dwc --help'\n");
    EXPECT_EQ(contents(work()).size(), 1u) << "A.TXT stays, no archive";
}

// A conversion run hands "DWC -M= FOO *.*" to the interpreter unchanged; the
// environment's DWCOPT reaches the archiver through it.
TEST_F(DwcTool, DwcoptReachesTheArchiverThroughTheInterpreter) {
    fs::path interpreter = testing_support::program("kavren-command");
    if (!fs::exists(interpreter)) GTEST_SKIP() << "kavren-command is not built";
    std::size_t sizes[2];
    for (bool best : {false, true}) {
        write("WORDS.TXT", wordsOf(300000));
        testing_support::ProcessOptions options = testing_support::dosRunOptions(work().parent_path() / "home");
        options.workingDirectory = work();
        if (best) options.setEnv["DWCOPT"] = "-B";
        ProcessResult moved = testing_support::run({interpreter.string(), "/C", "DWC -M= FOO *.*"}, options);
        ASSERT_EQ(moved.status, 0) << moved.out << moved.err;
        sizes[best] = testing_support::readFile(path("FOO.DWC")).size();
        fs::remove(path("FOO.DWC"));
    }
    EXPECT_LT(sizes[1], sizes[0]);
}

TEST_F(DwcTool, AddReplacesMembersOfTheSameNameAndKeepsTheOthers) {
    write("A.TXT", "old a");
    write("B.TXT", "old b");
    ASSERT_EQ(dwc({"a", "ARCH", "*.TXT"}).status, 0);
    write("A.TXT", "new a");
    ASSERT_EQ(dwc({"a", "ARCH", "A.TXT"}).status, 0);
    EXPECT_EQ(memberNames(path("ARCH.DWC")), (std::vector<std::string>{"B.TXT", "A.TXT"}));
    fs::create_directory(path("OUT"));
    ASSERT_EQ(dwc({"x", "..\\ARCH"}, path("OUT")).status, 0);
    EXPECT_EQ(testing_support::readFile(path("OUT/A.TXT")), "new a");
    EXPECT_EQ(testing_support::readFile(path("OUT/B.TXT")), "old b");
}

// A move that fails leaves every source as it was and no archive behind.
struct FailedMove {
    const char* name;
    std::function<void(DwcWorkspace&)> arrange;
    std::string shellSetup;              // run the program under these shell commands
    const char* message;
    const char* archive = "FOO";
};

class DwcFailedMove : public testing::TestWithParam<FailedMove>, public DwcWorkspace {};

TEST_P(DwcFailedMove, DeletesNothingAndLeavesNoArchive) {
    write("FOO.DWC", "");   // "*.*" must not match the archive, nor its temporary file
    fs::remove(path("FOO.DWC"));
    write("A.TXT", textOf(40000));
    write("B.BIN", randomOf(45000));
    write("C.TXT", textOf(900));
    GetParam().arrange(*this);
    auto before = contents(work());

    ProcessResult moved = dwcUnder(GetParam().shellSetup.empty() ? ":" : GetParam().shellSetup, {"-M=", GetParam().archive, "*.*"});
    chmod(work().c_str(), 0755);

    EXPECT_NE(moved.status, 0);
    EXPECT_TRUE(hasLine(moved.err)) << moved.err;
    EXPECT_NE(moved.err.find(GetParam().message), std::string::npos) << moved.err;
    EXPECT_EQ(contents(work()), before) << "sources untouched, no FOO.DWC, no temporary file";
    if (fs::exists(path("RO"))) {
        EXPECT_TRUE(fs::is_empty(path("RO")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DwcFailedMove,
    testing::Values(
        FailedMove{"read_only_directory", [](DwcWorkspace& w) { chmod(w.work().c_str(), 0555); }, "", "does not allow changes; nothing moved"},
        FailedMove{"archive_in_a_read_only_directory",
                   [](DwcWorkspace& w) {
                       fs::create_directory(w.path("RO"));
                       chmod(w.path("RO").c_str(), 0555);
                   },
                   "", "RO\\FOO.DWC: access denied", "RO\\FOO"},
        // 90 blocks of 512 bytes: room for any one file, not for the archive.
        // The archiver itself ignores the SIGXFSZ that the limit raises.
        FailedMove{"disk_full", [](DwcWorkspace&) {}, "ulimit -f 90", "FOO.DWC: write: insufficient disk space"},
        // A file that opens but cannot be read, for root too: reading a
        // process's memory at address 0 fails with an I/O error.
        FailedMove{"unreadable_source", [](DwcWorkspace& w) { fs::create_symlink("/proc/self/mem", w.path("MEM.BIN")); }, "",
                   "MEM.BIN: read: "},
        FailedMove{"read_only_source", [](DwcWorkspace& w) { chmod(w.path("C.TXT").c_str(), 0444); }, "", "C.TXT is read-only"}),
    dwc_test::CaseName());

// -T on damaged archives: a clear message and a non-zero status.
struct DamagedArchive {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* message;
    int status;   // 1: a member failed; 2: the archive cannot be read at all
};

class DwcTestsDamage : public testing::TestWithParam<DamagedArchive>, public DwcWorkspace {};

TEST_P(DwcTestsDamage, IsFoundAndReported) {
    write("A.TXT", textOf(8000));
    write("B.TXT", textOf(300));
    ASSERT_EQ(dwc({"a", "FOO", "*.TXT"}).status, 0);
    std::string bytes = testing_support::readFile(path("FOO.DWC"));
    GetParam().damage(bytes);
    testing_support::writeFile(path("FOO.DWC"), bytes);

    ProcessResult tested = dwc({"-T", "FOO"});
    EXPECT_EQ(tested.status, GetParam().status);
    EXPECT_NE((tested.out + tested.err).find(GetParam().message), std::string::npos) << tested.out << tested.err;
    EXPECT_TRUE(hasLine(tested.err)) << tested.err;
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DwcTestsDamage,
    testing::Values(DamagedArchive{"flipped_data_byte", [](std::string& a) { a[100] ^= 0x10; }, "A.TXT: CRC error", 1},
                    DamagedArchive{"truncated", [](std::string& a) { a.resize(a.size() / 2); }, "FOO.DWC: not a DWC archive", 2},
                    DamagedArchive{"damaged_trailer", [](std::string& a) { a[a.size() - 27] = 3; }, "FOO.DWC: damaged DWC trailer", 2},
                    DamagedArchive{"no_signature", [](std::string& a) { a.back() = '!'; }, "FOO.DWC: not a DWC archive", 2}),
    dwc_test::CaseName());

TEST_F(DwcTool, ListShowsNameSizesMethodRatioDateAndTime) {
    write("TEXT.TXT", textOf(20000), 631152000 + 12 * 3600);   // 1990-01-01 12:00 UTC
    write("RANDOM.BIN", randomOf(1000));
    ASSERT_EQ(dwc({"a", "FOO", "TEXT.TXT", "RANDOM.BIN"}).status, 0);
    ProcessResult listed = dwc({"l", "FOO"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::string text = listed.out;
    std::size_t line = text.find("TEXT.TXT");
    ASSERT_NE(line, std::string::npos) << text;
    std::string row = text.substr(line, text.find('\n', line) - line);
    EXPECT_NE(row.find(" 20000 "), std::string::npos) << row;
    EXPECT_NE(row.find("LZW"), std::string::npos) << row;
    EXPECT_NE(row.find("1990-01-01"), std::string::npos) << row;
    EXPECT_NE(text.find("RANDOM.BIN"), std::string::npos);
    EXPECT_NE(text.find("Stored"), std::string::npos);
    EXPECT_NE(text.find("Total      2"), std::string::npos) << text;
}

// Names a hostile or foreign archive may hold: none of them is written, and
// the line says why without letting the name drive the terminal. (Device
// names and other safe long names are written under their own bytes: the
// extraction table of tests/tools/extraction_policy_test.cpp.)
struct UnsafeMember {
    const char* name;
    Member member;
    const char* reason;
};

class DwcRefusesUnsafeNames : public testing::TestWithParam<UnsafeMember>, public DwcWorkspace {};

TEST_P(DwcRefusesUnsafeNames, WritesNothing) {
    writeArchive(path("EVIL.DWC"), {GetParam().member, {"GOOD.TXT", "fine"}});
    fs::create_directory(path("OUT"));
    ProcessResult extracted = dwc({"x", "..\\EVIL"}, path("OUT"));
    EXPECT_EQ(extracted.status, 1);
    EXPECT_NE(extracted.out.find(std::string("refused: ") + GetParam().reason), std::string::npos) << extracted.out;
    EXPECT_EQ(extracted.out.find('\x1b'), std::string::npos) << "an escape byte reached the terminal";
    EXPECT_EQ(contents(path("OUT")), (std::map<std::string, std::string>{{"GOOD.TXT", fingerprint("fine")}}));
    EXPECT_EQ(contents(work()).size(), 2u) << "nothing written beside the archive either";
}

INSTANTIATE_TEST_SUITE_P(Names, DwcRefusesUnsafeNames,
                         testing::Values(UnsafeMember{"parent", {"..\\EVIL.TXT", "x"}, "holds a path"},
                                         UnsafeMember{"dot_dot", {"..", "x"}, "names a parent directory"},
                                         UnsafeMember{"slash", {"A/B.TXT", "x"}, "holds a path"},
                                         UnsafeMember{"drive", {"C:EVIL.TXT", "x"}, "holds a drive"},
                                         UnsafeMember{"escape_sequence", {"\x1b[2J.TXT", "x"}, "holds control characters"},
                                         UnsafeMember{"with_path", {"SUB.TXT", "x", 5}, "stored with a directory path"}),
                         dwc_test::CaseName());

TEST_F(DwcTool, ExtractOverwritesOnlyWithTheOption) {
    writeArchive(path("FOO.DWC"), {{"A.TXT", "from the archive"}});
    write("A.TXT", "already here");
    ProcessResult kept = dwc({"x", "FOO"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(testing_support::readFile(path("A.TXT")), "already here");
    ProcessResult replaced = dwc({"x", "FOO", "-o"});
    EXPECT_EQ(replaced.status, 0) << replaced.out << replaced.err;
    EXPECT_EQ(testing_support::readFile(path("A.TXT")), "from the archive");
}

// An archive holding a member named like itself: even with the overwrite
// option the member never replaces the archive being read.
TEST_F(DwcTool, ExtractNeverOverwritesTheArchiveItReads) {
    writeArchive(path("FOO.DWC"), {{"A.TXT", "a"}, {"FOO.DWC", "not the archive"}, {"B.TXT", "b"}});
    const std::string archive = testing_support::readFile(path("FOO.DWC"));
    ProcessResult extracted = dwc({"x", "-o", "FOO.DWC"});
    EXPECT_EQ(extracted.status, 1);
    EXPECT_NE(extracted.out.find("FOO.DWC       is the archive itself, not overwritten"), std::string::npos) << extracted.out;
    EXPECT_EQ(testing_support::readFile(path("FOO.DWC")), archive);
    EXPECT_EQ(testing_support::readFile(path("A.TXT")), "a");
    EXPECT_EQ(testing_support::readFile(path("B.TXT")), "b");
}

// Two members of one name (an archive no DWC of kavren's holds): the first
// is extracted, the second refused and named, with -o too, and the status
// says a member failed; the names may differ in case, or be one long name.
TEST_F(DwcTool, ASecondMemberOfTheSameNameIsRefusedAndTheFirstKept) {
    struct Case {
        const char* first;
        const char* second;
        std::vector<std::string> options;
    };
    const Case cases[] = {{"A.TXT", "A.TXT", {"x"}}, {"A.TXT", "a.txt", {"x"}}, {"A.TXT", "A.TXT", {"x", "-o"}},
                          {"twice.tar.gz", "twice.tar.gz", {"x"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.second) + (c.options.size() > 1 ? " with -o" : ""));
        writeArchive(path("TWICE.DWC"), {{c.first, "first"}, {"B.TXT", "b"}, {c.second, "second"}});
        fs::remove_all(path("OUT"));
        fs::create_directory(path("OUT"));
        std::vector<std::string> arguments = c.options;
        arguments.push_back("..\\TWICE");
        ProcessResult extracted = dwc(arguments, path("OUT"));
        EXPECT_EQ(extracted.status, 1) << extracted.out << extracted.err;
        const std::string written = std::string(c.first) == "A.TXT" ? "A.TXT" : c.first;
        EXPECT_EQ(testing_support::readFile(path("OUT") / written), "first");
        EXPECT_EQ(testing_support::readFile(path("OUT/B.TXT")), "b");
        EXPECT_NE(extracted.out.find("a second member of this name, the first is kept"), std::string::npos) << extracted.out;
    }
}

TEST_F(DwcTool, ADamagedMemberLeavesNoFileAndTheRestComesOut) {
    write("A.TXT", textOf(8000));
    write("B.TXT", textOf(500));
    ASSERT_EQ(dwc({"a", "FOO", "A.TXT", "B.TXT"}).status, 0);
    std::string bytes = testing_support::readFile(path("FOO.DWC"));
    bytes[50] ^= 0x01;
    testing_support::writeFile(path("FOO.DWC"), bytes);
    fs::create_directory(path("OUT"));
    ProcessResult extracted = dwc({"x", "..\\FOO"}, path("OUT"));
    EXPECT_EQ(extracted.status, 1);
    EXPECT_NE(extracted.out.find("CRC error (archive says"), std::string::npos) << extracted.out;
    EXPECT_EQ(contents(path("OUT")), (std::map<std::string, std::string>{{"B.TXT", fingerprint(textOf(500))}}));
}

TEST_F(DwcTool, ExtractsOnlyTheMembersAsked) {
    writeArchive(path("FOO.DWC"), {{"A.TXT", "a"}, {"B.DOC", "b"}, {"C.TXT", "c"}});
    ASSERT_EQ(dwc({"e", "FOO", "*.txt"}).status, 0);
    EXPECT_TRUE(fs::exists(path("A.TXT")));
    EXPECT_FALSE(fs::exists(path("B.DOC")));
    EXPECT_TRUE(fs::exists(path("C.TXT")));
    ProcessResult none = dwc({"x", "FOO", "*.EXE"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no members matched"), std::string::npos) << none.err;
}

// Failures that end a command at once: status and one line saying why.
// (Usage errors: the command-line table of tests/tools/command_line_conventions_test.cpp.)
struct CommandFailure {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* message;
};

class DwcCommandFailure : public testing::TestWithParam<CommandFailure>, public DwcWorkspace {};

TEST_P(DwcCommandFailure, SaysWhyInOneLine) {
    write("JUNK.DWC", "this is no archive at all, only some text that ends without the signature");
    write("A.TXT", "a");
    ProcessResult result = dwc(GetParam().arguments);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_TRUE(hasLine(result.err)) << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DwcCommandFailure,
    testing::Values(CommandFailure{"missing_archive", {"-T", "NONE"}, 2, "NONE.DWC: archive not found"},
                    CommandFailure{"not_a_dwc_file", {"t", "JUNK"}, 2, "JUNK.DWC: not a DWC archive"},
                    CommandFailure{"named_file_missing", {"a", "FOO", "MISSING.TXT"}, 1, "MISSING.TXT: file not found"},
                    CommandFailure{"one_named_file_missing", {"-M=", "FOO", "A.TXT", "MISSING.TXT"}, 1, "MISSING.TXT: file not found"},
                    CommandFailure{"bad_drive", {"t", "Q:\\FOO"}, 2, "Q:\\FOO.DWC: "}),
    dwc_test::CaseName());

// The ways to spell a command: ARC's letters in either case, with or
// without a dash, "-M=" with the name apart or attached (an interpreter may
// also split at the '='), options apart or after the letter.
struct CommandForm {
    const char* name;
    std::vector<std::string> arguments;
    bool sourceStays;     // the file is added (true) or moved (false)
};

class DwcCommandForm : public testing::TestWithParam<CommandForm>, public DwcWorkspace {};

TEST_P(DwcCommandForm, PacksFooDwc) {
    write("A.TXT", "a");
    ProcessResult result = dwc(GetParam().arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(memberNames(path("FOO.DWC")), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(fs::exists(path("A.TXT")), GetParam().sourceStays);
    EXPECT_EQ(dwc({"-T", "foo"}).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, DwcCommandForm,
                         testing::Values(CommandForm{"move_apart", {"-M=", "FOO", "*.*"}, false},
                                         CommandForm{"move_attached", {"-M=FOO", "*.*"}, false},
                                         CommandForm{"move_split_at_equals", {"-M", "FOO", "*.*"}, false},
                                         CommandForm{"move_letter", {"m", "FOO"}, false}, CommandForm{"move_upper", {"M", "foo", "a.txt"}, false},
                                         CommandForm{"add_letter", {"a", "FOO", "*.TXT"}, true}, CommandForm{"add_dash", {"-a", "FOO"}, true}),
                         dwc_test::CaseName());

TEST_F(DwcTool, HelpAndVersionSucceed) {
    for (const char* option : {"-?", "--help"}) {
        ProcessResult help = dwc({option});
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("-M= ARCHIVE"), std::string::npos) << help.out;
    }
    ProcessResult version = dwc({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("kavren-dwc ", 0), 0u) << version.out;
}

// The name each file is stored under: its host name when that is a safe long
// name, or an 8.3 name that shows under itself, else its DOS name; the same
// whether a DOS pattern found it or a host path named it. Extracting gives
// every file back under its stored name.
TEST_F(DwcTool, StoresEachFileUnderItsHostNameWhenTheRuleKeepsIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"name.tar.gz", "name.tar.gz"},
        {"readme.txt", "readme.txt"},
        {"MiXeD.TxT", "MiXeD.TxT"},
        {"NOTES.TXT", "NOTES.TXT"},
        {"Notes.txt", "NOTES~2.TXT"},   // DOS sees it under a collision tail
        {".profile", ".profile"},
        {"CON", "CON"},
        {"My Document.txt", dos::shortNameOf("My Document.txt")},   // 15 bytes: too long for the archive
    };
    for (bool byHostPath : {false, true}) {
        SCOPED_TRACE(byHostPath ? "named by host paths" : "found by *.*");
        fs::remove_all(work());
        fs::create_directory(work());
        std::vector<std::string> arguments{"a", "NAMES"};
        for (const auto& [host, stored] : cases) {
            write(host, "the file " + host);
            if (byHostPath) arguments.push_back("./" + host);
        }
        ProcessResult packed = dwc(arguments);
        ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
        std::vector<std::string> expected;
        for (const auto& [host, stored] : cases) expected.push_back(stored);
        std::vector<std::string> names = memberNames(path("NAMES.DWC"));
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);

        fs::create_directory(path("OUT"));
        ProcessResult extracted = dwc({"x", "../NAMES.DWC"}, path("OUT"));
        EXPECT_EQ(extracted.status, 0) << extracted.out << extracted.err;
        for (const auto& [host, stored] : cases) EXPECT_EQ(testing_support::readFile(path("OUT") / stored), "the file " + host) << stored;
    }
}

}  // namespace
}  // namespace dwc_tool_test
