#pragma once
// Run-time services that play a DOS in memory, so that the conversion's
// stages run in process: the interpreter's commands act on a few sets of
// names (the target, the work directory, the scratch file), each step can be
// made to fail, and everything the run prints and every command line it
// issues is recorded.

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/exit_status.h"
#include "services/run_error.h"
#include "services/run_services.h"

namespace conversion_test {

enum class Step { none, unpack, pack, test, verify, copy };

class FakeServices : public services::RunServices {
public:
    // --- What the fake DOS holds ---
    std::string startLocation = "U:\\";
    std::string target = "A:\\ARCS";
    // The target's archives (base names, in listing order) and what each holds.
    std::map<std::string, std::vector<std::string>> archives;
    std::vector<std::string> archiveOrder;
    std::set<std::string> targetFiles;   // DOS names in the target besides the ARCs ("FOO.DWC")
    std::string output;                  // a directory the DWCs are copied to instead ("E:"); empty: none
    std::set<std::string> outputFiles;   // the DOS names in it
    std::set<std::string> workDirectory;  // DOS names in C:\ABCD1234
    bool workDirectoryExists = false;
    std::optional<std::string> scratchFile;  // TEMP.$$$ of the start directory
    bool listingFails = false;
    bool homeLocked = false;  // another run holds the home
    bool hiddenLeftovers = false;
    bool ownDriveC = false;              // C: is the DOS home's own drive_c/, not a folder of the user's
    bool scratchWriteFails = false;      // "CD >TEMP.$$$" cannot write its file
    bool driveFull = false;
    std::vector<std::string> deadRunRecords;  // removed once the home is locked
    std::deque<std::string> typed;  // lines at the prompt

    // --- Faults ---
    std::map<std::string, Step> failingStep;  // base name -> the step that fails
    int failedStepStatus = 1;                  // the status it fails with
    bool failedStepEndsByBreak = false;        // it fails with the status of Ctrl-C
    bool breakAfterFirstArchive = false;       // Ctrl-C noted once the first archive is copied
    int stopSignalSent = 0;                    // a signal sent to stop the run, noted from the start
    std::set<std::string> convertedBefore;     // base names whose DWC beside the ARC holds its members

    // --- What the run did ---
    std::vector<std::string> commands;
    std::vector<std::string> printed;
    std::vector<std::string> written;  // writeOut
    std::vector<std::chrono::milliseconds> keyWaits;
    bool interactive = false;

    void addArchive(const std::string& base, std::vector<std::string> members) {
        archives[base] = std::move(members);
        archiveOrder.push_back(base);
    }

    // The lines the run printed after the first line equal to `from`.
    std::vector<std::string> printedFrom(const std::string& from) const {
        for (std::size_t i = 0; i < printed.size(); ++i)
            if (printed[i] == from) return {printed.begin() + static_cast<std::ptrdiff_t>(i), printed.end()};
        return {};
    }

    // --- Console ---
    void clearScreen() override { printed.push_back("<clear screen>"); }
    void printLine(std::string_view text) override { printed.emplace_back(text); }
    std::string promptLine(std::string_view prompt, Where where) override {
        printed.emplace_back(prompt);
        if (typed.empty()) throw services::RunError(services::inputPastEndOfFile, where);
        std::string line = typed.front();
        typed.pop_front();
        return line;
    }
    void writeOut(std::string_view bytes) override { written.emplace_back(bytes); }
    bool waitForKey(std::chrono::milliseconds pause) override {
        if (interactive) keyWaits.push_back(pause);
        return interactive;
    }
    bool breakPending() override { return breakNoted_ || stopSignalSent != 0; }
    int stopSignal() override { return stopSignalSent; }

    // --- Commands ---
    int runCommand(std::string_view commandLine, Where) override {
        const std::string line(commandLine);
        commands.push_back(line);
        if (line == "CD >TEMP.$$$") {
            if (scratchWriteFails) return writeScratch(""), 1;
            return writeScratch(startLocation + "\r\n");
        }
        if (line == "MD C:\\ABCD1234") return make(workDirectoryExists);
        if (line == "DIR " + target + "\\*.* >TEMP.$$$") return listTarget();
        if (line == "RD C:\\ABCD1234") return removeWorkDirectory();
        if (line.starts_with("PKunpak " + target + "\\")) return unpack(line.substr(target.size() + 9));
        if (line.starts_with("DWC -M= ")) return pack(line.substr(8, line.find(' ', 8) - 8));
        if (line.starts_with("DWC -T ")) return fails(line.substr(7), Step::test);
        if (line == "COPY *.dwc " + target + "\\") return copy(targetFiles);
        if (!output.empty() && line == "COPY *.dwc " + output + "\\") return copy(outputFiles);
        return 0;  // drive changes and CD C:\ change nothing the fake keeps
    }

    // --- The input channel: the scratch file only ---
    void openInput(std::string_view name, Where where) override {
        if (name != "TEMP.$$$" || !scratchFile) throw services::RunError(services::fileNotFound, where);
        reading_ = *scratchFile;
        position_ = 0;
        open_ = true;
    }
    std::string readItem(Where where) override {
        std::string line = readLine(where);
        return line.substr(0, line.find(','));
    }
    std::string readLine(Where where) override {
        if (atEnd(where)) throw services::RunError(services::inputPastEndOfFile, where);
        std::size_t end = reading_.find("\r\n", position_);
        if (end == std::string::npos) end = reading_.size();
        std::string line = reading_.substr(position_, end - position_);
        position_ = std::min(reading_.size(), end + 2);
        return line;
    }
    bool atEnd(Where) override { return !open_ || position_ >= reading_.size(); }
    void closeAll() override { open_ = false; }

    // --- Directories ---
    void deleteMatching(std::string_view pattern, Where where) override {
        if (!anyMatching(pattern, where)) throw services::RunError(services::fileNotFound, where);
        if (pattern == "TEMP.$$$") {
            scratchFile.reset();
        } else if (pattern == "*.*") {
            workDirectory.clear();
        } else if (pattern == "*.DWC") {
            std::erase_if(workDirectory, [](const std::string& name) { return name.ends_with(".DWC"); });
        }
    }
    bool anyMatching(std::string_view pattern, Where) override {
        if (pattern == "TEMP.$$$") return scratchFile.has_value();
        if (pattern == "*.*" || pattern == "C:\\ABCD1234\\*.*") return !workDirectory.empty();
        if (pattern == "*.DWC")
            return std::any_of(workDirectory.begin(), workDirectory.end(), [](const std::string& n) { return n.ends_with(".DWC"); });
        if (pattern.starts_with(target + "\\")) return targetFiles.count(std::string(pattern.substr(target.size() + 1))) > 0;
        if (!output.empty() && pattern.starts_with(output + "\\"))
            return outputFiles.count(std::string(pattern.substr(output.size() + 1))) > 0;
        return false;
    }
    void changeDirectory(std::string_view, Where) override {}
    bool findsNothing(std::string_view) override { return false; }
    std::optional<std::string> earlierRunFilesIn(std::string_view) override {
        if (workDirectory.empty() && !hiddenLeftovers) return std::nullopt;
        return "/home/drive_c/ABCD1234";
    }
    std::string hostFolder(std::string_view directory) override {
        return directory == "C:\\ABCD1234" ? "/home/drive_c/ABCD1234" : "/host/" + std::string(directory.substr(0, 1));
    }
    std::string currentDirectory() override { return startLocation; }
    bool driveIsFull(char) override { return driveFull; }
    bool inHomesOwnDriveC(std::string_view directory) override { return ownDriveC && directory.starts_with("C:"); }
    std::size_t removeEverythingIn(std::string_view, Where) override {
        const std::size_t count = workDirectory.size() + (hiddenLeftovers ? 1 : 0);
        workDirectory.clear();
        hiddenLeftovers = false;
        return count;
    }

    services::ArchiveCheck checkAgainstArc(std::string_view arcPath, std::string_view dwcPath) override {
        const std::string base = baseOf(arcPath);
        const services::ArchiveCheck agrees{std::nullopt, archives.at(base).size()};
        if (dwcPath.starts_with(target + "\\") || (!output.empty() && dwcPath.starts_with(output + "\\")))
            return convertedBefore.count(base) ? agrees : services::ArchiveCheck{"member X.TXT of the ARC is missing from the DWC"};
        if (failingStep.count(base) && failingStep.at(base) == Step::verify)
            return {"member " + archives.at(base).front() + " of the ARC is missing from the DWC"};
        return agrees;
    }
    bool lockDosHome() override { return !homeLocked; }
    std::vector<std::string> removeRecordsOfDeadRuns() override { return std::exchange(deadRunRecords, {}); }

private:
    static std::string baseOf(std::string_view arcPath) {
        std::string_view name = arcPath.substr(arcPath.find_last_of('\\') + 1);
        return std::string(name.substr(0, name.find('.')));
    }
    int writeScratch(const std::string& text) {
        scratchFile = text;
        return 0;
    }
    static int make(bool& exists) {
        exists = true;
        return 0;
    }
    int listTarget() {
        std::string listing = "\r\n Volume in drive A has no label\r\n Directory of  " + target + "\r\n\r\n";
        for (const std::string& base : archiveOrder) listing += base + std::string(9 - base.size(), ' ') + "ARC      1000  1-01-90  12:00a\r\n";
        listing += "        " + std::to_string(archiveOrder.size()) + " File(s)    1000 bytes free\r\n";
        writeScratch(listing);
        return listingFails ? 1 : 0;
    }
    int removeWorkDirectory() {
        if (!workDirectory.empty()) return 1;
        workDirectoryExists = false;
        return 0;
    }
    int fails(const std::string& base, Step step) {
        if (!failingStep.count(base) || failingStep.at(base) != step) return 0;
        return failedStepEndsByBreak ? dos::exitBreak : failedStepStatus;
    }
    int unpack(const std::string& base) {
        if (fails(base, Step::unpack)) {
            workDirectory.insert("PARTIAL.TXT");  // what an unpack that broke off leaves
            return fails(base, Step::unpack);
        }
        for (const std::string& member : archives.at(base)) workDirectory.insert(member);
        return 0;
    }
    int pack(const std::string& base) {
        if (int status = fails(base, Step::pack)) return status;
        workDirectory.clear();
        workDirectory.insert(base + ".DWC");
        lastPacked_ = base;
        return 0;
    }
    int copy(std::set<std::string>& into) {
        if (int status = fails(lastPacked_, Step::copy)) return status;
        for (const std::string& name : workDirectory)
            if (name.ends_with(".DWC")) into.insert(name);
        if (breakAfterFirstArchive) breakNoted_ = true;
        return 0;
    }

    std::string reading_;
    std::size_t position_ = 0;
    bool open_ = false;
    std::string lastPacked_;
    bool breakNoted_ = false;
};

}  // namespace conversion_test
