// Where an archive argument points, with a real DOS session in a temporary
// DOS home: DOS paths with the default extension, the names DOS refuses for
// an archive, and host paths when the program was started from a host shell.

#include "tools/common/archive_path.h"

#include "tools/common/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dos/dos_test_support.h"

namespace {

namespace fs = std::filesystem;

// The status of the ToolError that `call` throws (dos::exitError for an
// archive not found), or -1 when it throws none.
template <class Call>
int archiveMissingStatus(Call call) {
    // Only a ToolError is turned into a status. Any other exception leaves the helper and fails
    // the calling test, so a wrong kind of error cannot pass as "archive not found".
    try {
        call();
    } catch (const tools::ToolError& error) {
        return error.status();
    }
    return -1;
}

// Only a dot in the last path element counts, and '\\', '/' and a drive's ':' all end the element
// before it: "..\\DIR.X\\FOO" still gets ".ARC" despite the dot in DIR.X. A bare trailing dot
// counts as an extension already given, so "FOO." stays as it is, and "." and ".." are never
// extended.
TEST(WithDefaultExtension, IsAddedOnlyWhenTheLastElementHasNone) {
    const std::pair<const char*, const char*> cases[] = {
        {"FOO", "FOO.ARC"},
        {"A:\\ARCS\\FOO", "A:\\ARCS\\FOO.ARC"},
        {"A:FOO", "A:FOO.ARC"},
        {"FOO.PAK", "FOO.PAK"},
        {"..\\DIR.X\\FOO", "..\\DIR.X\\FOO.ARC"},
        {"../dir.x/foo", "../dir.x/foo.ARC"},
        {"FOO.", "FOO."},
        {"..", ".."},
        {"A:\\ARCS\\.", "A:\\ARCS\\."},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(tools::withDefaultExtension(name, ".ARC"), expected) << name;
}

// The test process begins a DOS run in its temporary directory, as a program
// started from a host shell does.
class ArchivePathTest : public dos::test::DosFixture {
protected:
    // The tests below depend on these exact names. The lower and upper case files differ in the
    // case of their extension, "backup" has none, and DIR.ARC is a directory, so that "DIR" plus
    // the default extension meets something that exists but is no file.
    ArchivePathTest() {
        dos::test::writeFile(root() / "foo.arc", "an archive");
        dos::test::writeFile(root() / "SUB" / "BAR.DWC", "another");
        dos::test::writeFile(root() / "lower.arc", "lower case");
        dos::test::writeFile(root() / "UPPER.ARC", "upper case");
        dos::test::writeFile(root() / "backup", "no extension");
        fs::create_directory(root() / "DIR.ARC");
    }

    tools::ArchivePath locate(const std::string& argument, bool hostFileAsGiven = false) {
        return tools::locateArchive(session_, argument, {.defaultExtension = ".ARC", .hostFileAsGiven = hostFileAsGiven});
    }

    std::string dosDirectory() const { return session_.currentDirectory(session_.currentDrive()); }

    // Constructed after the fixture base and before the constructor body, so it is the session
    // that begins the run; a session made later in a test joins it.
    dos::Session session_;
};

// The name keeps the case that was typed, while the DOS path is in upper case: "Sub\\Bar.Dwc"
// keeps its spelling in name and becomes SUB\\BAR.DWC in dosPath. A missing file in an existing
// directory is no error, it only clears exists, because a new archive has to be located too.
TEST_F(ArchivePathTest, ADosPathGetsTheDefaultExtensionAndItsCanonicalName) {
    struct Case {
        const char* argument;
        const char* name;
        const char* dosName;     // below the current directory
        const char* directory;   // below the current directory
        bool exists;
    };
    const Case cases[] = {
        {"FOO", "FOO.ARC", "FOO.ARC", "", true},
        {"Sub\\Bar.Dwc", "Sub\\Bar.Dwc", "SUB\\BAR.DWC", "\\SUB", true},
        {"SUB\\NEW", "SUB\\NEW.ARC", "SUB\\NEW.ARC", "\\SUB", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        tools::ArchivePath archive = locate(c.argument);
        EXPECT_EQ(archive.name, c.name);
        // The expected path is built from the session's own current directory, so the table holds
        // no drive letter or temporary path.
        EXPECT_EQ(archive.dosPath, dosDirectory() + "\\" + c.dosName);
        EXPECT_EQ(archive.canonicalName(), archive.dosPath);
        EXPECT_EQ(archive.directory, dosDirectory() + c.directory);
        EXPECT_FALSE(archive.fromHost);
        EXPECT_EQ(archive.exists, c.exists);
    }
}

// Each message starts with the name after the extension was added, so "DIR" is reported as
// DIR.ARC, the directory the fixture made. A missing directory is refused here, unlike a missing
// file in a directory that exists.
TEST_F(ArchivePathTest, RefusesWhatCanBeNoArchive) {
    const std::pair<const char*, const char*> cases[] = {
        {"Q:\\FOO", "Q:\\FOO.ARC: Invalid drive specification"},
        {"NODIR\\FOO", "NODIR\\FOO.ARC: Path not found"},
        {"NUL", "NUL.ARC: not a file name for an archive"},
        {"DIR", "DIR.ARC: not a file name for an archive"},
        {"..", "..: not a file name for an archive"},
    };
    for (const auto& [argument, message] : cases) {
        SCOPED_TRACE(argument);
        try {
            locate(argument);
            // Reached only when locate() returns. The failure is not fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << "no error";
        } catch (const tools::ToolError& error) {
            EXPECT_EQ(error.status(), dos::exitError) << "an archive not found";
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

// An existing file decides the case of the added extension: "lower" finds lower.arc, while "new",
// with no file in either case, takes ".ARC" as passed in. With hostFileAsGiven, "backup" is taken
// without an extension because that very file exists; "lower" has no such file and still falls
// back to lower.arc.
TEST_F(ArchivePathTest, AHostPathFindsTheExtensionInEitherCase) {
    struct Case {
        fs::path argument;
        bool hostFileAsGiven;
        fs::path found;
        const char* dosName;   // in the temporary directory; "" for a new name DOS cannot name
        bool exists;
    };
    const Case cases[] = {
        {root() / "lower", false, root() / "lower.arc", "LOWER.ARC", true},
        {root() / "UPPER", false, root() / "UPPER.ARC", "UPPER.ARC", true},
        {root() / "new", false, root() / "new.ARC", "NEW.ARC", false},
        {root() / "backup", false, root() / "backup.ARC", "BACKUP.ARC", false},
        {root() / "backup", true, root() / "backup", "BACKUP", true},
        {root() / "lower", true, root() / "lower.arc", "LOWER.ARC", true},
        {root() / "name.tar", false, root() / "name.tar", "NAME.TAR", false},
        {root() / "a.b.c", false, root() / "a.b.c", "", false},   // a new long name: made with the long-name calls
        {"foo.arc", false, "foo.arc", "FOO.ARC", true},   // no '/', but an existing host file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.string() + (c.hostFileAsGiven ? " as given" : ""));
        tools::ArchivePath archive = locate(c.argument.string(), c.hostFileAsGiven);
        EXPECT_EQ(archive.name, c.found.string());
        EXPECT_TRUE(archive.fromHost);
        EXPECT_EQ(archive.dosPath, std::string(c.dosName).empty() ? "" : dosDirectory() + "\\" + c.dosName);
        EXPECT_EQ(archive.directory, dosDirectory());
        EXPECT_EQ(archive.longName, c.found.filename().string());
        // For a host path the canonical name is the host path itself; for a DOS path it is
        // dosPath.
        EXPECT_EQ(archive.canonicalName(), c.found.string());
        EXPECT_EQ(archive.exists, c.exists);
    }
    // The extension search turns "DIR" into the existing DIR.ARC, which must be refused as a
    // directory and not returned as an archive that exists.
    EXPECT_EQ(archiveMissingStatus([&] { locate((root() / "DIR").string()); }), dos::exitError) << "a host directory";
}

TEST_F(ArchivePathTest, InsideARunEveryNameIsADosPath) {
    dos::Session joined;   // a program the run started: it joins the run of session_
    // Fatal, because the checks below mean nothing if this session began a run of its own: host
    // paths would then be accepted.
    ASSERT_FALSE(joined.beganRun());
    tools::ArchivePath archive = tools::locateArchive(joined, "SUB/bar.dwc", {.defaultExtension = ".DWC", .hostFileAsGiven = true});
    EXPECT_EQ(archive.dosPath, dosDirectory() + "\\SUB\\BAR.DWC");
    // The same argument is taken as a host file in the test above, where the session began the
    // run. Here neither the existing host file nor hostFileAsGiven makes it one.
    archive = tools::locateArchive(joined, "foo.arc", {.defaultExtension = ".DWC", .hostFileAsGiven = true});
    EXPECT_EQ(archive.dosPath, dosDirectory() + "\\FOO.ARC");
}

TEST_F(ArchivePathTest, OpensOnlyAnArchiveThatIsThere) {
    dos::File file = tools::openArchive(session_, locate("FOO"), "shown");
    // Larger than the 10 bytes of "an archive", so a count of 10 also shows that nothing follows
    // them.
    std::uint8_t buffer[16] = {};
    auto count = file.read(buffer);
    EXPECT_EQ(count.value, 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), count.value), "an archive");
    // locate() accepts the missing file, so the error comes from openArchive(), and its message
    // starts with the name passed as the third argument.
    try {
        (void)tools::openArchive(session_, locate("NOTHERE"), "A:\\NOTHERE.ARC");
        ADD_FAILURE() << "opened a missing archive";
    } catch (const tools::ToolError& error) {
        EXPECT_EQ(error.status(), dos::exitError) << "an archive not found";
        EXPECT_EQ(std::string(error.what()), "A:\\NOTHERE.ARC: archive not found");
    }
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here,
    // so an open that waited would hang the test.
    ASSERT_EQ(mkfifo((root() / "PIPE.ARC").c_str(), 0644), 0);
    EXPECT_EQ(archiveMissingStatus([&] { (void)tools::openArchive(session_, locate("PIPE"), "PIPE.ARC"); }), dos::exitError)
        << "a FIFO, without waiting for a writer";
}

}  // namespace
