/*
 * Runs the dosfstools and mtools programs on an image file and turns their exit status and printed
 * text into values a test can compare. Most wrappers go through runChecked, which throws on a
 * non-zero status, to runTool, which finds the program and fixes its environment. The fsck wrapper
 * calls runTool directly, because there a failing status is a result. Listings are parsed from the
 * captured output line by line. The image file carries the state from call to call, so makeImage
 * has to come before the wrappers that fill or read it.
 */
#include "fat_peers.h"

#include <cstdlib>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/process.h"

namespace fat_test {

namespace {

// Must name each tool run below: one left out would make a test throw where it should be skipped.
const char* const kPeers[] = {"mkfs.fat", "fsck.fat", "mcopy", "mmd", "mdir", "mattrib"};

testing_support::ProcessResult runTool(const std::string& tool, const std::vector<std::string>& arguments,
                                       const fs::path& image) {
    const fs::path program = findTool(tool);
    if (program.empty()) throw std::runtime_error(tool + " is not installed");
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testing_support::ProcessOptions options;
    // UTC keeps file times from shifting with the machine's zone. The clock and date settings fix
    // the columns that mdirList parses.
    options.setEnv = {
        {"TZ", "UTC"},
        {"HOME", image.parent_path().string()},  // no ~/.mtoolsrc
        {"MTOOLS_SKIP_CHECK", "1"},
        {"MTOOLS_LOWER_CASE", "0"},
        {"MTOOLS_NO_VFAT", "0"},
        {"MTOOLS_DOTTED_DIR", "0"},
        {"MTOOLS_TWENTY_FOUR_HOUR_CLOCK", "1"},
        {"MTOOLS_DATE_STRING", "yyyy-mm-dd"},
    };
    return testing_support::run(argv, options);
}

testing_support::ProcessResult runChecked(const std::string& tool, const std::vector<std::string>& arguments,
                                          const fs::path& image) {
    auto result = runTool(tool, arguments, image);
    if (result.status != 0) {
        throw std::runtime_error(tool + " failed (" + std::to_string(result.status) + "): " + result.out + result.err);
    }
    return result;
}

// mtools calls the image given with -i "::", so "SUB/X.TXT" becomes "::/SUB/X.TXT" and an empty
// path means the root.
std::string dosTarget(const std::string& dosPath) { return "::/" + dosPath; }

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// Text of blanks only gives "", which is how mdirList recognises a name without extension.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "5 820 416" as mdir groups digits.
std::uint64_t groupedNumber(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    // std::stoull throws on an empty string, so text without digits is answered with 0.
    return digits.empty() ? 0 : std::stoull(digits);
}

}  // namespace

fs::path findTool(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // A DOS run sets a DOS PATH in the test's own environment: the usual places too.
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::istringstream directories(path);
    for (std::string directory; std::getline(directories, directory, ':');) {
        // An empty PATH element traditionally means the current directory; it is not searched
        // here.
        if (directory.empty()) continue;
        const fs::path candidate = fs::path(directory) / name;
        // With an error code the check does not throw, so an unreadable directory just counts as
        // not having the program.
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

std::string missingPeers() {
    std::string missing;
    for (const char* peer : kPeers) {
        if (findTool(peer).empty()) missing += (missing.empty() ? "" : " ") + std::string(peer);
    }
    return missing;
}

const std::vector<ImageKind>& imageKinds() {
    // Static, so the references imageKind hands out stay valid after the call.
    static const std::vector<ImageKind> kinds = {
        {"fat12-360k", 360, {}},                      // 5.25" DD: 1 KB clusters, 112 root entries
        {"fat12-1440k", 1440, {}},                    // 3.5" HD: 512-byte clusters, FAT entries across sectors
        {"fat12-one-fat", 1440, {"-f", "1"}},
        // 4096-byte sectors; the root fills two of them whole, because mtools
        // 4.0.32 puts the data area one sector early when it does not.
        {"fat12-4k-sectors", 2880, {"-S", "4096", "-r", "256"}},
        {"fat16-16m", 16384, {"-F", "16"}},           // 2 KB clusters
    };
    return kinds;
}

const ImageKind& imageKind(const std::string& name) {
    for (const ImageKind& kind : imageKinds()) {
        if (kind.name == name) return kind;
    }
    throw std::invalid_argument("no image kind " + name);
}

void makeImage(const fs::path& image, const ImageKind& kind, const std::string& label) {
    // The image and its size go last, behind the options: "fat12-one-fat" without a label gives -C
    // -f 1 IMAGE 1440.
    std::vector<std::string> arguments{"-C"};
    if (!label.empty()) arguments.insert(arguments.end(), {"-n", label});
    arguments.insert(arguments.end(), kind.options.begin(), kind.options.end());
    arguments.insert(arguments.end(), {image.string(), std::to_string(kind.kilobytes)});
    runChecked("mkfs.fat", arguments, image);
}

void mcopyIn(const fs::path& image, const fs::path& hostFile, const std::string& dosPath) {
    // -m keeps the host file's time, and -D o overwrites an existing file without asking, as
    // nobody could answer a prompt.
    runChecked("mcopy", {"-m", "-D", "o", "-i", image.string(), hostFile.string(), dosTarget(dosPath)}, image);
}

void mmd(const fs::path& image, const std::string& dosPath) {
    runChecked("mmd", {"-i", image.string(), dosTarget(dosPath)}, image);
}

void mattrib(const fs::path& image, const std::string& flags, const std::string& dosPath) {
    runChecked("mattrib", {"-i", image.string(), flags, dosTarget(dosPath)}, image);
}

std::string mcopyOut(const fs::path& image, const std::string& dosPath) {
    // The target "-" makes mcopy write the file to standard output, where it is captured.
    return runChecked("mcopy", {"-n", "-i", image.string(), dosTarget(dosPath), "-"}, image).out;
}

void mcopyTree(const fs::path& image, const fs::path& hostDirectory) {
    fs::create_directories(hostDirectory);
    runChecked("mcopy", {"-s", "-n", "-m", "-i", image.string(), "::/*", hostDirectory.string() + "/"}, image);
}

std::set<std::string> mdirPaths(const fs::path& image) {
    std::set<std::string> paths;
    for (const std::string& line : lines(runChecked("mdir", {"-/", "-a", "-b", "-i", image.string(), "::/"}, image).out)) {
        // "::/" alone is the root and is left out; "::/SUB/X.TXT" is kept as "SUB/X.TXT".
        if (line.rfind("::/", 0) == 0 && line.size() > 3) paths.insert(line.substr(3));
    }
    return paths;
}

std::vector<MdirEntry> mdirList(const fs::path& image, const std::string& dosDirectory) {
    std::vector<MdirEntry> entries;
    // Entry lines: name in columns 1-8, extension in 10-12, then the size (or
    // <DIR>), the date and the time.
    for (const std::string& line : lines(runChecked("mdir", {"-a", "-i", image.string(), dosTarget(dosDirectory)}, image).out)) {
        // Skips headings and the summary, which start with a blank or with "Directory for", and
        // lines too short to hold a size.
        if (line.size() < 13 || line[0] == ' ' || line.rfind("Directory for", 0) == 0) continue;
        MdirEntry entry;
        const std::string base = trimmed(line.substr(0, 8)), extension = trimmed(line.substr(9, 3));
        entry.name = extension.empty() ? base : base + "." + extension;
        std::istringstream rest(line.substr(12));
        std::string size, date, time;
        rest >> size >> date >> time;
        entry.isDirectory = size == "<DIR>";
        entry.size = entry.isDirectory ? 0 : std::stoull(size);
        // mdir prints hours below ten with one digit: "3:04" has four characters and becomes
        // "03:04", so stamps have one width.
        entry.stamp = date + " " + (time.size() == 4 ? "0" + time : time);
        entries.push_back(entry);
    }
    return entries;
}

std::uint64_t mdirFreeBytes(const fs::path& image) {
    for (const std::string& line : lines(runChecked("mdir", {"-i", image.string(), "::/"}, image).out)) {
        if (const auto at = line.find("bytes free"); at != std::string::npos) return groupedNumber(line.substr(0, at));
    }
    throw std::runtime_error("mdir printed no free space");
}

FsckVerdict fsck(const fs::path& image) {
    // -n checks without writing, so the image stays as the test left it.
    const auto result = runTool("fsck.fat", {"-n", image.string()}, image);
    FsckVerdict verdict;
    verdict.report = result.out + result.err;
    // Clean: the version line and the summary ("IMAGE: 3 files, 8/354 clusters"), nothing else.
    std::size_t complaints = 0;
    for (const std::string& line : lines(verdict.report)) {
        const bool expected = line.rfind("fsck.fat ", 0) == 0 || line.find(" clusters") != std::string::npos ||
                              line.empty();
        // Adds 1 for each unexpected line. A remark counts against the image even when the exit
        // status is 0.
        complaints += !expected;
    }
    verdict.clean = result.status == 0 && complaints == 0;
    return verdict;
}

std::string patternBytes(std::size_t size, unsigned seed) {
    // The standard fixes this generator's output, so the bytes are the same on every platform. One
    // draw gives one byte, so a shorter pattern is the beginning of a longer one with the same
    // seed.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

}  // namespace fat_test
