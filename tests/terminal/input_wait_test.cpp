// The wait for input that a break ends: a signal that comes just after the
// check of `broken` and before the wait (raised from inside the check, so the
// moment is exact) still breaks it, where a check followed by a plain read
// would block; one that breaks nothing leaves the wait going; one that comes
// with the input is taken before it.

#include "terminal/input_wait.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

volatile sig_atomic_t gSignalled = 0;

void noteSignal(int) { gSignalled = 1; }

// SIGINT caught without SA_RESTART, as kavren's console catches it, and a
// pipe to read from whose writer stays open.
class InputWait : public ::testing::Test {
protected:
    void SetUp() override {
        struct sigaction action {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        ASSERT_EQ(sigaction(SIGINT, &action, &before_), 0);
        gSignalled = 0;
        ASSERT_EQ(pipe(pipe_), 0);
    }
    void TearDown() override {
        if (watchdog_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                done_ = true;
            }
            doneChanged_.notify_all();
            watchdog_.join();
        }
        for (int fd : pipe_)
            if (fd >= 0) close(fd);
        sigaction(SIGINT, &before_, nullptr);
    }

    // The check of a reader that a Ctrl-C breaks, with Ctrl-C pressed the
    // first time just after the flag was looked at.
    std::function<bool()> ctrlCRightAfterTheFirstCheck() {
        return [this] {
            const bool came = gSignalled != 0;
            if (!raised_) {
                raised_ = true;
                raise(SIGINT);
            }
            return came;
        };
    }

    // A reader that missed the signal would wait for good: a byte comes
    // after a long while (unless the test is over first), so that it ends
    // with the byte instead.
    void byteAfterALongWhile() {
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!doneChanged_.wait_for(lock, 10s, [this] { return done_; })) (void)!write(pipe_[1], "late", 1);
        });
    }

    int pipe_[2] = {-1, -1};
    bool raised_ = false;
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
    struct sigaction before_ {};
};

TEST_F(InputWait, ASignalJustAfterTheCheckStillBreaksTheRead) {
    byteAfterALongWhile();
    char byte = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(terminal::readByte(pipe_[0], byte, ctrlCRightAfterTheFirstCheck()), terminal::ReadByte::broken)
        << "the read took " << byte << " instead";
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "the break waited for input";
    EXPECT_TRUE(gSignalled);
}

TEST_F(InputWait, ASignalJustAfterTheCheckStillBreaksAPause) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(terminal::waitForInput(-1, 60s, ctrlCRightAfterTheFirstCheck()), terminal::Waited::broken);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST_F(InputWait, ASignalThatComesWithTheInputIsTakenBeforeIt) {
    ASSERT_EQ(write(pipe_[1], "k", 1), 1);
    char byte = 0;
    EXPECT_EQ(terminal::readByte(pipe_[0], byte, ctrlCRightAfterTheFirstCheck()), terminal::ReadByte::broken);
    EXPECT_EQ(read(pipe_[0], &byte, 1), 1) << "the byte was read all the same";
}

// The first check lets a signal come, which ends the first wait; the second
// lets the byte come, which the wait, gone on, then reads.
TEST_F(InputWait, ASignalThatBreaksNothingLeavesTheWaitGoing) {
    byteAfterALongWhile();
    int checks = 0;
    const auto never = [&] {
        if (++checks == 1) raise(SIGINT);
        if (checks == 2) {
            EXPECT_EQ(write(pipe_[1], "k", 1), 1);
        }
        return false;
    };
    char byte = 0;
    EXPECT_EQ(terminal::readByte(pipe_[0], byte, never), terminal::ReadByte::byte);
    EXPECT_EQ(byte, 'k');
    EXPECT_TRUE(gSignalled);
    EXPECT_GE(checks, 2) << "the signal did not end the first wait";
}

TEST_F(InputWait, TheEndOfInputIsTold) {
    close(pipe_[1]);
    pipe_[1] = -1;
    char byte = 0;
    EXPECT_EQ(terminal::readByte(pipe_[0], byte, [] { return false; }), terminal::ReadByte::endOfInput);
}

TEST_F(InputWait, APauseLastsItsTime) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(terminal::waitForInput(-1, 100ms, [] { return false; }), terminal::Waited::timedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
}

TEST_F(InputWait, InputEndsAWaitWithATimeout) {
    ASSERT_EQ(write(pipe_[1], "k", 1), 1);
    EXPECT_EQ(terminal::waitForInput(pipe_[0], 60s, [] { return false; }), terminal::Waited::input);
}

}  // namespace
