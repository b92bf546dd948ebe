#include "services/failure_report.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>
#include <thread>

#include "services/console.h"

namespace services {

namespace {

constexpr std::string_view kModuleName = "KAVREN  ";  // eight characters, blanks included

std::uint16_t hash16(std::string_view text) {
    std::uint32_t hash = 2166136261u;  // FNV-1a, folded to 16 bits
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

std::string_view baseName(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The user gets a moment to read the report before a key ends the program:
// keys typed before or during the pause are thrown away unseen. The terminal
// stops echoing, and reads Ctrl-C as a plain key, before the pause begins; a
// SIGINT sent all the same is only noted by the console (console.h), so the
// run still ends with its own status.
void waitForKey() {
    termios saved{};
    bool haveTerminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerminal) {
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    writeOut("\r\nHit any key to return to system");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (haveTerminal) tcflush(STDIN_FILENO, TCIFLUSH);
    char key;
    while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    if (haveTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    writeOut("\r\n");
}

bool consoleIsInteractive() {
    const ConsoleModes& modes = consoleModes();
    return !modes.inputRedirected && !modes.outputRedirected;
}

}  // namespace

std::string failureLocation(const std::source_location& where) {
    unsigned segment = hash16(baseName(where.file_name()));
    unsigned offset = ((where.line() << 3) | (where.column() & 7)) & 0xFFFF;
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
    return text;
}

std::string failureLine(const RunError& error) {
    std::string line(errorText(error.number()));
    line += " in module ";
    line += kModuleName;
    line += " at address ";
    line += failureLocation(error.where());
    return line;
}

namespace {

void report(const RunError& error) {
    writeOut("\r\n" + failureLine(error) + "\r\n");
    if (consoleIsInteractive()) waitForKey();
}

}  // namespace

int runWithFailureReport(const std::function<int()>& run) {
    try {
        return run();
    } catch (const RunError& error) {
        report(error);
        return exitFailure;
    } catch (const std::bad_alloc&) {
        report(RunError(outOfStringSpace, std::source_location::current()));
        return exitFailure;
    } catch (const BreakAtPrompt&) {
        // Written right after the characters typed so far; the key wait's own
        // line end closes that line.
        writeOut("*Break*");
        if (consoleIsInteractive())
            waitForKey();
        else
            writeOut("\r\n");
        return exitBreak;
    }
}

}  // namespace services
