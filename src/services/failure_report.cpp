/*
 * Runs the given function inside one try block and turns what escapes it into console text and an
 * exit status. RunError and bad_alloc share report(), which writes the failure line and then waits
 * for a key, while a break at the prompt writes its own text. Exceptions of other types pass
 * through to the caller.
 */
#include "services/failure_report.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>

namespace services {

namespace {

constexpr std::string_view kModuleName = "KAVREN  ";  // eight characters, blanks included

std::uint16_t hash16(std::string_view text) {
    std::uint32_t hash = 2166136261u;  // FNV-1a, folded to 16 bits
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    // Folding lets the upper half count too: 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C.
    return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

// Drops the directories, so the segment does not depend on where the sources were built; a path
// without a slash is used whole.
std::string_view baseName(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string failureLocation(const std::source_location& where) {
    unsigned segment = hash16(baseName(where.file_name()));
    unsigned offset = ((where.line() << 3) | (where.column() & 7)) & 0xFFFF;
    // Four digits, a colon, four digits and the terminator fill exactly ten bytes; both values
    // must stay within 16 bits.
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

void report(RunServices& services, const RunError& error, std::chrono::milliseconds pause) {
    services.writeOut("\r\n" + failureLine(error) + "\r\n");
    (void)services.waitForKey(pause);  // only on an interactive console
}

}  // namespace

int runWithFailureReport(RunServices& services, const std::function<int()>& run, std::chrono::milliseconds pause) {
    try {
        return run();
    } catch (const RunError& error) {
        report(services, error, pause);
        return dos::exitError;
    } catch (const std::bad_alloc&) {
        // bad_alloc carries no call site, so the report shows this handler's own location wherever
        // memory ran out.
        report(services, RunError(outOfStringSpace, std::source_location::current()), pause);
        return dos::exitError;
    } catch (const BreakAtPrompt&) {
        // Written right after the characters typed so far; the key wait's own
        // line end closes that line.
        services.writeOut("*Break*");
        if (!services.waitForKey(pause)) services.writeOut("\r\n");
        // Asked after the key wait, so a stop signal that arrives during the wait still decides
        // the status.
        return services.stopSignal() != 0 ? dos::exitStatusOfSignal(services.stopSignal()) : dos::exitBreak;
    }
}

}  // namespace services
