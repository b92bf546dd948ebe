// The batch form on a real pseudo-terminal: the progress line, and Ctrl-C
// during a batch of four jobs: the jobs end their running commands, stop,
// put everything back, and the batch says what it interrupted, sums up and
// ends with 130; a second batch with --skip-existing then does only what the
// first left undone. Ctrl-C in a diskette image's job, and signals.

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "conversion/conversion_run.h"
#include "dos/fat/fat_peers.h"

namespace conversion_test {
namespace {

using namespace std::chrono_literals;
using testing_support::writeFile;

const Members kSmall{{"README.TXT", text(2000, 21)}};

// The lines the screen shows: the terminal's output processing turns CR LF
// into CR CR LF, and the progress line is taken away ("\r\x1b[K") before
// each new line, so it stands on a line of its own.
std::vector<std::string> screenLines(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes.compare(i, 4, "\r\x1b[K") == 0) {
            text += '\n';
            i += 3;
        } else if (bytes.compare(i, 3, "\r\r\n") != 0) {
            text += bytes[i];
        }
    }
    return dosLines(text);
}

class BatchOnTerminal : public ConversionRun {
protected:
    void TearDown() override {
        if (gate_ >= 0) close(gate_);
        ConversionRun::TearDown();
    }

    // A DWC.EXE on U:\BIN, ahead of C:\DOS on the DOS PATH: it tests an
    // archive whose name begins with HOLD only after marking that it waits
    // and reading a line from a gate that never gives one; anything else it
    // hands to the real archiver.
    void holdingDwc() {
        const fs::path fifo = temp_.path() / "gate";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        gate_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // a writer always there: the reader blocks
        ASSERT_GE(gate_, 0);
        fs::create_directories(marks());
        writeFile(user() / "BIN" / "DWC.EXE",
                  "#!/bin/sh\nPATH=/usr/bin:/bin\ncase \"$1 $2\" in\n  \"-T HOLD\"*) : > '" + marks().string() +
                      "/'\"$2\"; read line < '" + fifo.string() + "'; exit 1 ;;\nesac\nexec '" +
                      testing_support::program("kavren-dwc").string() + "' \"$@\"\n");
        fs::permissions(user() / "BIN" / "DWC.EXE", fs::perms::owner_all);
    }
    fs::path marks() const { return temp_.path() / "waiting"; }

    static RunOptions arguments(std::vector<std::string> words) {
        RunOptions run;
        run.arguments = std::move(words);
        return run;
    }

    // kavren with `argv` on a terminal, U:\BIN (the holding DWC.EXE) first on the DOS PATH.
    std::unique_ptr<testing_support::PtyProcess> batchOnTerminal(const std::vector<std::string>& argv) {
        testing_support::ProcessOptions options;
        options.setEnv = {{"PATH", "U:\\BIN;C:\\DOS"}};
        session().reload();
        return std::make_unique<testing_support::PtyProcess>(argv, options);
    }
    // True once `count` archivers wait at the gate (at most a minute).
    bool waitUntilWaiting(testing_support::PtyProcess& terminal, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (waiting() < count && std::chrono::steady_clock::now() < deadline) terminal.drain(50ms);
        return waiting() == count;
    }

    std::size_t waiting() const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(marks())) count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    int gate_ = -1;
};

// Ctrl-C during a batch of four jobs: the archives in progress say
// "interrupted", the directories not started are listed as such, nothing of
// an interrupted archive is left, and everything is put back; a second batch
// with --skip-existing then does only what the first left undone.
TEST_F(BatchOnTerminal, CtrlCStopsEveryJobSaysWhatItInterruptedAndASecondBatchSkipsWhatWasDone) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    holdingDwc();
    std::vector<std::string> argv{testing_support::program("kavren").string(), "-j", "4"};
    const auto nameOf = [](int d) { return (d <= 4 || d > 8 ? "FREE" : "HOLD") + std::to_string(d); };
    for (int d = 1; d <= 10; ++d) {
        makeArc(user() / ("DIR" + std::to_string(d)), nameOf(d), kSmall);
        argv.push_back("U:\\DIR" + std::to_string(d));
    }
    const auto started = batchOnTerminal(argv);
    testing_support::PtyProcess& terminal = *started;

    // The first four directories convert; the next four wait in their test.
    ASSERT_TRUE(waitUntilWaiting(terminal, 4)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor("4 of 10 directories, 4 archives converted")) << terminal.output();
    terminal.type("\x03");
    EXPECT_EQ(terminal.wait(60s), 130) << terminal.output();
    EXPECT_FALSE(terminal.endedBySignal());

    const std::vector<std::string> lines = screenLines(terminal.output());
    const auto shows = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    for (int d = 5; d <= 8; ++d) {
        const std::string arc = (user() / ("DIR" + std::to_string(d)) / (nameOf(d) + ".ARC")).string();
        EXPECT_TRUE(shows("kavren: " + arc + ": NOT converted - interrupted")) << arc << terminal.output();
        EXPECT_TRUE(shows("  " + arc + ": interrupted")) << arc << terminal.output();
        EXPECT_FALSE(fs::exists(user() / ("DIR" + std::to_string(d)) / (nameOf(d) + ".DWC"))) << arc;
    }
    EXPECT_TRUE(inOrder(lines, {"4 archive(s) converted, 6 NOT converted, 0 skipped, in 8 directories - interrupted", "NOT converted:",
                                "  " + (user() / "DIR9").string() + ": 1 archive(s) not started - interrupted",
                                "  " + (user() / "DIR10").string() + ": 1 archive(s) not started - interrupted"}))
        << terminal.output();
    for (int d : {9, 10}) EXPECT_FALSE(fs::exists(user() / ("DIR" + std::to_string(d)) / (nameOf(d) + ".DWC"))) << d;
    for (const auto& entry : fs::recursive_directory_iterator(home()))
        EXPECT_NE(entry.path().filename(), "ABCD1234") << "a work directory was left: " << entry.path();
    for (const auto& entry : fs::recursive_directory_iterator(temp_.path()))
        EXPECT_NE(entry.path().filename(), "TEMP.$$$") << entry.path();
    session().reload();
    EXPECT_EQ(session().currentDrive(), 'U');
    EXPECT_EQ(session().currentDirectory('U'), "U:\\");

    // Resumed with the real archiver: what was converted is only checked.
    std::vector<std::string> again{"--skip-existing"};
    again.insert(again.end(), argv.begin() + 3, argv.end());
    testing_support::ProcessResult resumed = kavren("", arguments(again));
    EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
    EXPECT_NE(dosLines(resumed.out).front().find(": skipped, it already holds every member"), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find("6 archive(s) converted, 0 NOT converted, 4 skipped, in 10 directories\n"), std::string::npos)
        << resumed.out;
    for (int d = 1; d <= 10; ++d) expectConverted(user() / ("DIR" + std::to_string(d)) / (nameOf(d) + ".DWC"), kSmall);
}

// Ctrl-C while three jobs share one directory: each stops after the
// archive it broke off, which is named as interrupted, with nothing of it
// left; the archives no job took are not started; every job puts back its
// location and work directory; a second batch with --skip-existing converts
// what is left, each archive once. SIGTERM to the batch's group stops the
// shared directory the same way.
TEST_F(BatchOnTerminal, CtrlCOrASignalWhileJobsShareADirectoryStopsThemAllAndASecondBatchDoesTheRest) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    holdingDwc();
    const fs::path shared = user() / "SHARED";
    // In the listing's order: AFREE, then three that wait in their test, then five that no job reaches.
    std::vector<std::string> names{"AFREE", "HOLD1", "HOLD2", "HOLD3"};
    for (int n = 1; n <= 5; ++n) names.push_back("LATE" + std::to_string(n));
    for (const std::string& name : names) makeArc(shared, name, kSmall);
    const auto arc = [&](const std::string& name) { return (shared / (name + ".ARC")).string(); };

    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        fs::remove_all(marks());
        fs::create_directories(marks());
        for (const std::string& name : names) fs::remove(shared / (name + ".DWC"));
        const auto started = batchOnTerminal({testing_support::program("kavren").string(), "-j", "3", shared.string()});
        testing_support::PtyProcess& terminal = *started;
        ASSERT_TRUE(waitUntilWaiting(terminal, 3)) << terminal.output();
        if (signal == SIGINT) {
            terminal.type("\x03");
        } else {
            ASSERT_EQ(kill(-terminal.pid(), signal), 0);
        }
        EXPECT_EQ(terminal.wait(60s), 128 + signal) << terminal.output();
        EXPECT_FALSE(terminal.endedBySignal());

        const std::vector<std::string> lines = screenLines(terminal.output());
        const auto freeLine = std::find_if(lines.begin(), lines.end(),
                                           [&](const std::string& line) { return line.starts_with(arc("AFREE") + " -> AFREE.DWC: 1 member(s), "); });
        EXPECT_NE(freeLine, lines.end()) << terminal.output();
        EXPECT_TRUE(inOrder({freeLine, lines.end()}, {"kavren: " + arc("HOLD1") + ": NOT converted - interrupted",
                                    "kavren: " + arc("HOLD2") + ": NOT converted - interrupted",
                                    "kavren: " + arc("HOLD3") + ": NOT converted - interrupted",
                                    "1 archive(s) converted, 8 NOT converted, 0 skipped, in 1 directory - interrupted",
                                    "NOT converted:", "  " + arc("HOLD1") + ": interrupted", "  " + arc("HOLD2") + ": interrupted",
                                    "  " + arc("HOLD3") + ": interrupted",
                                    "  " + shared.string() + ": 5 archive(s) not started - interrupted"}))
            << terminal.output();
        for (std::size_t n = 1; n < names.size(); ++n) EXPECT_FALSE(fs::exists(shared / (names[n] + ".DWC"))) << names[n];
        EXPECT_TRUE(testing_support::hiddenFiles(shared).empty()) << "a temporary file was left";
        for (const auto& entry : fs::recursive_directory_iterator(home()))
            EXPECT_NE(entry.path().filename(), "ABCD1234") << "a work directory was left: " << entry.path();
        for (const auto& entry : fs::recursive_directory_iterator(temp_.path()))
            EXPECT_NE(entry.path().filename(), "TEMP.$$$") << entry.path();
    }

    // Resumed with the real archiver: AFREE is only checked.
    testing_support::ProcessResult resumed = kavren("", arguments({"-v", "--skip-existing", "-j", "3", shared.string()}));
    EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
    EXPECT_NE(resumed.out.find("\n8 archive(s) converted, 0 NOT converted, 1 skipped, in 1 directory\n"), std::string::npos)
        << resumed.out;
    for (const std::string& name : names) {
        std::size_t tried = 0;
        for (const std::string& line : dosLines(resumed.out)) tried += line == "UNarcing " + name || line.starts_with("SKIPPING " + name + " ");
        EXPECT_EQ(tried, 1u) << name << resumed.out;
        expectConverted(shared / (name + ".DWC"), kSmall);
    }
}

// Ctrl-C in a batch's job of a diskette image: the image keeps none of the
// job's changes, so no line claims a DWC in it, and the summary says why.
TEST_F(BatchOnTerminal, CtrlCInADisketteImagesJobLeavesTheImageAndNoLineClaimsADwcInIt) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    SKIP_WITHOUT_FAT_PEERS();
    holdingDwc();
    const fs::path image = temp_.path() / "disk.img";
    fat_test::makeImage(image, fat_test::imageKind("fat12-1440k"), "BBS");
    fat_test::mcopyIn(image, makeArc(temp_.path() / "staged", "A1", kSmall), "A1.ARC");
    fat_test::mcopyIn(image, makeArc(temp_.path() / "staged", "HOLD", kSmall), "HOLD.ARC");
    const std::string before = testing_support::readFile(image);

    const auto started = batchOnTerminal({testing_support::program("kavren").string(), image.string()});
    testing_support::PtyProcess& terminal = *started;
    ASSERT_TRUE(waitUntilWaiting(terminal, 1)) << terminal.output();
    terminal.type("\x03");
    EXPECT_EQ(terminal.wait(60s), 130) << terminal.output();

    EXPECT_EQ(testing_support::readFile(image), before);
    const std::vector<std::string> lines = screenLines(terminal.output());
    const std::string shown = image.string();
    EXPECT_TRUE(inOrder(lines, {"kavren: " + shown + "::A1.ARC: NOT converted - the image was left as it was, so its DWC is not in it",
                                "kavren: " + shown + "::HOLD.ARC: NOT converted - interrupted",
                                "kavren: " + shown + ": the image was left as it was - none of this run's DWCs are in it",
                                "0 archive(s) converted, 2 NOT converted, 0 skipped, in 1 directory - interrupted", "NOT converted:",
                                "  " + shown + "::A1.ARC: the image was left as it was, so its DWC is not in it",
                                "  " + shown + "::HOLD.ARC: interrupted"}))
        << terminal.output();
    EXPECT_EQ(terminal.output().find("A1.ARC -> A1.DWC"), std::string::npos) << "a line claims A1.DWC: " << terminal.output();
    EXPECT_TRUE(testing_support::hiddenFiles(temp_.path()).empty()) << "the image's copy was left";
}

// SIGTERM or SIGHUP to the batch's process group (systemctl stop, a closed
// ssh session, timeout) reaches the batch alone, since each job has a group
// of its own: the batch stops its jobs as at Ctrl-C and ends, with 128 + the
// signal, only once every job has put everything back, so a batch started
// right after it finds the home free.
TEST_F(BatchOnTerminal, ASignalToTheBatchsGroupEndsItOnlyOnceEveryJobHasCleanedUp) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    holdingDwc();
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        fs::remove_all(marks());
        fs::create_directories(marks());
        std::vector<std::string> argv{testing_support::program("kavren").string(), "-j", "2"};
        for (int d = 1; d <= 3; ++d) {
            const std::string name = "HOLD" + std::to_string(d);
            fs::remove_all(user() / ("DIR" + std::to_string(d)));
            makeArc(user() / ("DIR" + std::to_string(d)), name, kSmall);
            argv.push_back("U:\\DIR" + std::to_string(d));
        }
        const auto started = batchOnTerminal(argv);
        testing_support::PtyProcess& terminal = *started;
        ASSERT_TRUE(waitUntilWaiting(terminal, 2)) << terminal.output();
        ASSERT_EQ(kill(-terminal.pid(), signal), 0);
        EXPECT_EQ(terminal.wait(60s), 128 + signal) << terminal.output();
        EXPECT_FALSE(terminal.endedBySignal());
        for (const auto& entry : fs::recursive_directory_iterator(home()))
            EXPECT_NE(entry.path().filename(), "ABCD1234") << "a work directory was left: " << entry.path();
        EXPECT_FALSE(fs::exists(user() / "DIR3" / "HOLD3.DWC")) << "a directory was started after the signal";

        testing_support::ProcessResult next = kavren("", arguments({"U:\\DIR3"}));
        EXPECT_EQ(next.status, 0) << next.out << next.err;
        expectConverted(user() / "DIR3" / "HOLD3.DWC", kSmall);
    }
}

// A batch whose output is closed (kavren -r DIR | head -1) stops as at
// Ctrl-C, leaves nothing behind, and ends with 128 + SIGPIPE.
TEST_F(BatchOnTerminal, AClosedOutputStopsTheBatchCleanly) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    for (int d = 1; d <= 6; ++d) makeArc(user() / "TREE" / ("DIR" + std::to_string(d)), "ARC" + std::to_string(d), kSmall);
    testing_support::TempDir records;
    RunOptions run;
    run.setEnv = {{"TMPDIR", records.path().string()}};
    // kavren's status, from the pipe's first stage; the shell's own command after this is never reached.
    run.shellSetup = "{ \"$0\" \"$@\"; echo \"status $?\" >&2; } | head -n 1 >/dev/null; exit 0";
    run.arguments = {"-r", (user() / "TREE").string()};
    testing_support::ProcessResult result = kavren("", run);
    EXPECT_NE(result.err.find("status " + std::to_string(128 + SIGPIPE)), std::string::npos) << result.out << result.err;
    for (const auto& entry : fs::recursive_directory_iterator(home()))
        EXPECT_NE(entry.path().filename(), "ABCD1234") << "a work directory was left: " << entry.path();
    for (const auto& entry : fs::directory_iterator(records.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("kavren-dos-")) << entry.path();
}

}  // namespace
}  // namespace conversion_test
