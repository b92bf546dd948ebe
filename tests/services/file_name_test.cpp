// Completing names to full DOS paths, and the names refused as bad file names.

#include <gtest/gtest.h>

#include "services/file_name.h"
#include "services/run_error.h"

namespace {

// Completes short names to full DOS paths and checks which names are refused. This function stands
// in for the session's current directories: C: is in a subdirectory, every other drive in its
// root. The helper below fixes C: as the default drive, so each expected path follows from the
// name alone.
std::string currentDirectory(char drive) {
    if (drive == 'C') return "C:\\WORK";
    return std::string(1, drive) + ":\\";
}

std::string complete(const std::string& name, bool wildcards = false) {
    return services::completeFileName(name, 'C', currentDirectory, wildcards, std::source_location::current());
}

struct Completion {
    const char* name;
    const char* full;
};

TEST(CompleteFileName, AddsDriveAndDirectoryAndUpperCases) {
    // A root directory already ends in a backslash, so "a:file" becomes "A:\FILE" without a second
    // one, while "SUB\F" gets one after "C:\WORK".
    const Completion cases[] = {
        {"TEMP.$$$", "C:\\WORK\\TEMP.$$$"},
        {"temp.$$$", "C:\\WORK\\TEMP.$$$"},
        {"\\ROOT.TXT", "C:\\ROOT.TXT"},
        {"a:file", "A:\\FILE"},
        {"D:\\x\\y.z", "D:\\X\\Y.Z"},
        {"SUB\\F", "C:\\WORK\\SUB\\F"},
    };
    for (const Completion& c : cases) EXPECT_EQ(complete(c.name), c.full) << c.name;
    EXPECT_EQ(complete("*.DWC", true), "C:\\WORK\\*.DWC");
}

TEST(CompleteFileName, RefusesNamesThatCannotBeDosNames) {
    const char* refused[] = {
        "A\"B", "A+B", "A,B", "A;B", "A<B", "A=B", "A>B", "A[B", "A]B", "A|B",
        "A\tB", "\x7f", "\xe9t\xe9", "C:D:E", "ABC:", "LONGERTHAN8", "NAME.LONG", "A.B.C", "", "C:\\DIR\\", "\\",
        "*.DWC",  // wildcards only where allowed
    };
    for (const char* name : refused) {
        try {
            complete(name);
            // Reached when nothing was thrown; it records the failure and lets the loop go on to
            // the remaining names.
            ADD_FAILURE() << "accepted " << name;
        } catch (const services::RunError& error) {
            EXPECT_EQ(error.number(), 64) << name;
        }
    }
}

TEST(CompleteFileName, RefusesAnOverLongPath) {
    std::string path = "\\";
    // Each part is a valid eight-character name, so the length alone causes the refusal: 1 + 10 *
    // 9 + 1 = 92 characters before the drive is added.
    for (int i = 0; i < 10; ++i) path += "ABCDEFGH\\";
    path += "F";
    EXPECT_THROW(complete(path), services::RunError);
}

}  // namespace
