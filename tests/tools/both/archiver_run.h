#pragma once
// Running either archiver on a test's own DOS drive, the same command two
// ways: in process (the library with its output in a string) and as the
// real program started from a host shell. Drive D: is the folder d of the
// test's temporary directory, and the run starts in D:\.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/arc/support/archive_builder.h"
#include "archive/dwc/dwc_writer.h"
#include "dos/dos_test_support.h"
#include "support/process.h"
#include "tools/common/output.h"
#include "tools/common/program.h"
#include "tools/dwc/dwc.h"
#include "tools/pkunpak/pkunpak.h"

namespace archiver_test {

namespace fs = std::filesystem;

enum class Archiver { pkunpak, dwc };
enum class How { inProcess, asProgram };

inline const char* nameOf(Archiver archiver) { return archiver == Archiver::pkunpak ? "pkunpak" : "dwc"; }
inline const char* nameOf(How how) { return how == How::inProcess ? "in process" : "as a program"; }
inline std::string extensionOf(Archiver archiver) { return archiver == Archiver::pkunpak ? ".ARC" : ".DWC"; }

struct Member {
    std::string name;
    std::string data;
};

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The bytes of an archive of `archiver`'s format holding `members`, stored
// under exactly their names, as another program may have made it.
inline std::string archiveOf(Archiver archiver, const std::vector<Member>& members) {
    if (archiver == Archiver::pkunpak) {
        arc_test::ArchiveBuilder builder;
        for (const Member& member : members) builder.add(member.name, 2, arc_test::bytesOf(member.data));
        builder.end();
        return std::string(builder.bytes().begin(), builder.bytes().end());
    }
    archive::dwc::MemoryArchiveSink sink;
    archive::dwc::DwcWriter writer(sink);
    for (const Member& member : members) {
        const std::vector<std::uint8_t> data(member.data.begin(), member.data.end());
        archive::dwc::MemoryMemberInput input(data);
        writer.add(member.name, 1000000000, input);
    }
    writer.finish(0);
    return std::string(sink.bytes().begin(), sink.bytes().end());
}

class ArchiverRun : public dos::test::OneDriveFixture {
protected:
    ArchiverRun() { fs::create_directories(d()); }

    // The extraction command of each archiver: PKUNPAK NAME, DWC x NAME.
    static std::vector<std::string> extractCommand(Archiver archiver, const std::string& archive, const std::vector<std::string>& options = {}) {
        std::vector<std::string> arguments;
        if (archiver == Archiver::dwc) arguments.push_back("x");
        arguments.push_back(archive);
        arguments.insert(arguments.end(), options.begin(), options.end());
        return arguments;
    }

    Outcome run(Archiver archiver, How how, const std::vector<std::string>& arguments) {
        return how == How::inProcess ? runInProcess(archiver, arguments) : runProgram(archiver, arguments);
    }

    // The library in this process, on the test's session (begun from a host shell).
    Outcome runInProcess(Archiver archiver, const std::vector<std::string>& arguments, std::string_view invokedAs = "kavren-archiver") {
        session().reload();   // the test changed the directory behind the session's back
        tools::StringOutput out, err;
        tools::Program::Identity identity = archiver == Archiver::pkunpak ? tools::pkunpak::kIdentity : tools::dwc::kIdentity;
        identity.invokedAs = invokedAs;
        tools::Program program(identity, out, err, &session());
        const int status = program.run([&] {
            return archiver == Archiver::pkunpak ? tools::pkunpak::run(program, arguments) : tools::dwc::run(program, arguments);
        });
        return {status, out.text(), err.text()};
    }

    // The real program, started from a host shell in d() with the test's DOS home.
    Outcome runProgram(Archiver archiver, const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{testing_support::program(archiver == Archiver::pkunpak ? "kavren-pkunpak" : "kavren-dwc").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        testing_support::ProcessOptions options = testing_support::dosRunOptions(homeDirectory());
        options.workingDirectory = d();
        const testing_support::ProcessResult result = testing_support::run(argv, options);
        return {result.status, result.out, result.err};
    }

    // Every host entry of d(), hidden ones too, with its bytes ("<dir>" for a directory).
    std::map<std::string, std::string> entries() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(d()))
            found[entry.path().filename().string()] = entry.is_directory() ? "<dir>" : dos::test::readFile(entry.path());
        return found;
    }

    void clear() {
        for (const auto& entry : fs::directory_iterator(d())) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
            fs::remove_all(entry.path());
        }
    }
};

}  // namespace archiver_test
