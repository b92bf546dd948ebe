#include "terminal/input_wait.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace terminal {

namespace {

sigset_t breakingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&signals, signal);
    return signals;
}

timespec timespecOf(std::chrono::steady_clock::duration duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(duration - seconds).count())};
}

}  // namespace

Waited waitForInput(int fd, std::optional<std::chrono::milliseconds> timeout, const std::function<bool()>& broken) {
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    const sigset_t held = breakingSignals();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &held, &previous);
    Waited waited = Waited::input;
    for (;;) {
        if (broken()) {
            waited = Waited::broken;
            break;
        }
        timespec left{};
        if (timeout) {
            const auto rest = deadline - std::chrono::steady_clock::now();
            if (rest <= rest.zero()) {
                waited = Waited::timedOut;
                break;
            }
            left = timespecOf(rest);
        }
        pollfd watched{fd, POLLIN, 0};
        // The held signals come in only while ppoll waits, and end it (EINTR).
        const int ready = ppoll(fd >= 0 ? &watched : nullptr, fd >= 0 ? 1 : 0, timeout ? &left : nullptr, &previous);
        if (ready > 0 || (ready < 0 && errno != EINTR)) break;  // the read tells what came
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // A signal still held when the input came is let in only now: it came
    // with the input at the latest, and is taken before it.
    if (waited == Waited::input && broken()) waited = Waited::broken;
    return waited;
}

ReadByte readByte(int fd, char& byte, const std::function<bool()>& broken) {
    for (;;) {
        if (waitForInput(fd, std::nullopt, broken) == Waited::broken) return ReadByte::broken;
        const ssize_t count = ::read(fd, &byte, 1);
        if (count == 1) return ReadByte::byte;
        // A signal in the read, or another reader of a shared input that took
        // the byte first: the wait begins again and tells.
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return ReadByte::endOfInput;
    }
}

}  // namespace terminal
