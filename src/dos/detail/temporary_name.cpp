/*
 * Ties each temporary file's name to the process that made it, so that leftovers can later be told
 * from files still in use. The same writer record serves both directions: one path joins its
 * fields with dashes into a new name, the other splits a found name and compares it with this
 * process and with /proc. The order of the fields must therefore agree on both sides. Any doubt
 * counts as a living writer, so the clean-up leaves such a file alone.
 */
#include "temporary_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "dos/session.h"
#include "dos/unique_fd.h"

namespace dos::detail {

namespace {

constexpr std::string_view kUnknownBoot = "00000000";

// The whole of a small /proc file, or nothing.
std::optional<std::string> readSmallFile(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    char buffer[1024];
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count <= 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(count));
}

std::string hex8(std::uint32_t value) {
    // Eight digits and the closing null, so the field has a fixed width and holds no dash.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string hostHash() {
    utsname names {};
    if (::uname(&names) != 0) return hex8(0);
    std::uint32_t hash = 2166136261u;  // FNV-1a
    // The cast keeps bytes above 127 from being sign-extended into the upper bits; the
    // multiplication wraps modulo 2^32.
    for (const char* c = names.nodename; *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    return hex8(hash);
}

// The first eight hex digits of the kernel's boot id, new at every boot.
std::string bootToken() {
    const std::optional<std::string> id = readSmallFile("/proc/sys/kernel/random/boot_id");
    if (!id || id->size() < 8) return std::string(kUnknownBoot);
    for (std::size_t i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>((*id)[i]))) return std::string(kUnknownBoot);
    return id->substr(0, 8);
}

// A process's start time in clock ticks since boot (field 22 of its stat
// line, counted after the command name, which may hold blanks and
// parentheses). ENOENT in `error` when there is no such process.
std::optional<unsigned long long> startTimeOf(long pid, int& error) {
    const UniqueFd fd(::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        error = errno;
        return std::nullopt;
    }
    char buffer[1024];
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    // A failed read passes its errno on, while an empty or malformed line leaves 0, so neither
    // looks like a missing process unless the errno is ENOENT.
    error = count < 0 ? errno : 0;
    if (count <= 0) return std::nullopt;
    const std::string_view line(buffer, static_cast<std::size_t>(count));
    std::size_t at = line.rfind(')');
    if (at == std::string_view::npos) return std::nullopt;
    // The last ')' ends field 2. The first pass stops at the blank before field 3, and the
    // twentieth, with field at 21, at the blank before field 22.
    for (int field = 2; field < 22; ++field) {
        at = line.find(' ', at + 1);
        if (at == std::string_view::npos) return std::nullopt;
    }
    unsigned long long start = 0;
    const char* first = line.data() + at + 1;
    if (std::from_chars(first, line.data() + line.size(), start).ec != std::errc()) return std::nullopt;
    return start;
}

// Who writes this process's temporaries: "HOST-BOOT-PID-START". Made again
// in a forked child, which is another writer.
struct Writer {
    std::string host;
    std::string boot;
    long pid = 0;
    unsigned long long start = 0;  // 0: not known
};

const Writer& thisWriter() {
    static std::mutex guard;
    static Writer writer;
    const std::lock_guard lock(guard);
    const long pid = ::getpid();
    // The initial pid 0 matches no process, so the first call fills the record; in a forked child
    // the inherited pid differs and it is filled again.
    if (writer.pid != pid) {
        int error = 0;
        writer = Writer{hostHash(), bootToken(), pid, startTimeOf(pid, error).value_or(0)};
    }
    return writer;
}

// The writer a name carries: nothing for a name of another form.
std::optional<Writer> writerOf(std::string_view name) {
    if (!name.starts_with(kTemporaryFilePrefix)) return std::nullopt;
    name.remove_prefix(kTemporaryFilePrefix.size());
    std::vector<std::string_view> fields;
    // After the prefix, "staged-0a1b2c3d-9f8e7d6c-1234-5678-1.tmp" gives five fields and leaves
    // "1.tmp" unread. A kind with a dash in it would shift the fields.
    for (std::size_t dash; fields.size() < 5 && (dash = name.find('-')) != std::string_view::npos;) {
        fields.push_back(name.substr(0, dash));
        name.remove_prefix(dash + 1);
    }
    if (fields.size() < 5) return std::nullopt;  // kind, host, boot, pid, start
    Writer writer{std::string(fields[1]), std::string(fields[2]), 0, 0};
    const auto number = [](std::string_view text, auto& value) {
        return !text.empty() && std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
    };
    // A start of 0 passes here as not known, but a pid must be positive.
    if (!number(fields[3], writer.pid) || !number(fields[4], writer.start) || writer.pid <= 0) return std::nullopt;
    return writer;
}

}  // namespace

std::string temporaryFileName(std::string_view kind, std::string_view suffix) {
    static std::atomic<unsigned> counter{0};
    const Writer& writer = thisWriter();
    // The counter tells apart names made by one process, also from several threads; the first name
    // gets 1.
    return std::string(kTemporaryFilePrefix) + std::string(kind) + "-" + writer.host + "-" + writer.boot + "-" +
           std::to_string(writer.pid) + "-" + std::to_string(writer.start) + "-" + std::to_string(++counter) +
           std::string(suffix);
}

bool writerIsGone(std::string_view name) {
    const std::optional<Writer> writer = writerOf(name);
    const Writer& self = thisWriter();
    if (!writer || writer->host != self.host) return false;
    // Two unknown boots would compare equal and an unknown one would differ from a real one;
    // neither says anything about the writer.
    if (self.boot == kUnknownBoot || writer->boot == kUnknownBoot) return false;
    if (writer->boot != self.boot) return true;
    // Without a start time a reused pid could not be told from the writer itself.
    if (writer->start == 0) return false;
    int error = 0;
    const std::optional<unsigned long long> start = startTimeOf(writer->pid, error);
    // Only a missing /proc entry proves the process ended; other failures keep the file.
    if (!start) return error == ENOENT;
    return *start != writer->start;
}

void removeTemporariesOfGoneWriters(int directory) {
    // The duplicate shares its file offset with `directory`, hence the rewind before reading.
    // Closing it leaves `directory` open for the removals.
    UniqueFd listing(::dup(directory));
    if (!listing) return;
    ::lseek(listing.get(), 0, SEEK_SET);
    DIR* entries = ::fdopendir(listing.get());
    if (entries == nullptr) return;
    (void)listing.release();  // closedir() closes it now
    // Names are collected first, so the directory does not change while readdir() walks it.
    std::vector<std::string> gone;
    while (const dirent* entry = ::readdir(entries))
        if (writerIsGone(entry->d_name)) gone.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const std::string& name : gone) (void)::unlinkat(directory, name.c_str(), 0);
}

}  // namespace dos::detail
