// The user's own names through whole conversions, typed and batch, with the
// real interpreter and archivers: each new DWC is named as its ARC is spelt
// on the host, DOS reads both back under one alias stem, and a member keeps
// its own spelling; the lines of the run stay in DOS's view.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "conversion_run.h"
#include "dos/dos_name.h"

namespace conversion_test {
namespace {

using testing_support::readFile;

const Members kPlain{{"README.TXT", text(2000, 21)}, {"DATA.BIN", noise(700, 22)}};
const Members kLowerMember{{"coreutil.txt", text(3000, 23)}, {"README.TXT", text(900, 24)}};

// Each ARC by its host name, what it holds, the DWC it must give, and how
// DIR shows both.
struct NamedArchive {
    std::string arc;
    const Members* members;
    std::string dwc;
    std::string dirStem;  // DIR's first eight columns for both
};

const NamedArchive kArchives[] = {
    {"a_very_long_archive_name.arc", &kPlain, "a_very_long_archive_name.dwc", "A_VE~BBL"},
    {"My Stuff.arc", &kPlain, "My Stuff.dwc", "MY_S~PLG"},
    {"games.arc", &kLowerMember, "games.dwc", "GAMES   "},
    {"OLD.ARC", &kPlain, "OLD.DWC", "OLD     "},
};

std::set<std::string> hostNames(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

class UserNames : public ConversionRun {
protected:
    // The four ARCs in `directory`, made by arc and then given the user's names.
    void placeArchives(const fs::path& directory) {
        int number = 0;
        for (const NamedArchive& archive : kArchives) {
            const fs::path made = makeArc(directory, "MADE" + std::to_string(++number), *archive.members);
            fs::rename(made, directory / archive.arc);
        }
    }

    void expectUserNames(const fs::path& directory) {
        std::set<std::string> expected;
        for (const NamedArchive& archive : kArchives) {
            SCOPED_TRACE(archive.arc);
            expectConverted(directory / archive.dwc, *archive.members);
            expected.insert(archive.arc);
            expected.insert(archive.dwc);
        }
        EXPECT_EQ(hostNames(directory), expected);
    }

    // The interpreter's DIR of a DOS directory, as lines.
    std::vector<std::string> dir(const std::string& dosDirectory) {
        const testing_support::ProcessResult listed =
            testing_support::run({testing_support::program("kavren-command").string(), "/C", "DIR " + dosDirectory});
        EXPECT_EQ(listed.status, 0) << listed.out << listed.err;
        return dosLines(listed.out);
    }

    void expectDirShowsOneAliasStemForBoth(const std::string& dosDirectory) {
        const std::vector<std::string> lines = dir(dosDirectory);
        for (const NamedArchive& archive : kArchives) {
            for (const char* extension : {"ARC", "DWC"}) {
                const std::string columns = archive.dirStem + " " + extension;
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(columns); }))
                    << columns << " in\n" << testing::PrintToString(lines);
            }
        }
    }
};

TEST_F(UserNames, ATypedRunNamesEachDwcAsItsArcIsSpelt) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    const fs::path target = diskette() / "ARCS";
    placeArchives(target);

    const testing_support::ProcessResult result = kavren("A:\\ARCS\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    expectUserNames(target);
    expectDirShowsOneAliasStemForBoth("A:\\ARCS");

    // The run's own lines and the archivers' name everything as DOS does.
    const std::vector<std::string> lines = dosLines(result.out);
    EXPECT_TRUE(inOrder(lines, {"A_VE~BBL", "UNarcing A_VE~BBL", "COPYING A_VE~BBL.DWC to Original Subdirectory", "GAMES",
                                "UNarcing GAMES", "COPYING GAMES.DWC to Original Subdirectory", "MY_S~PLG", "UNarcing MY_S~PLG",
                                "COPYING MY_S~PLG.DWC to Original Subdirectory", "OLD", "COPYING OLD.DWC to Original Subdirectory"}))
        << result.out;
    for (const char* start : {"Extracting COREUTIL.TXT (", "Adding   COREUTIL.TXT  ", "  COREUTIL.TXT  OK"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }))
            << start << " in\n" << result.out;
    }
    EXPECT_EQ(result.out.find("coreutil"), std::string::npos) << result.out;
}

TEST_F(UserNames, ABatchNamesEachDwcAsItsArcIsSpelt) {
    if (!haveArc()) GTEST_SKIP() << "Debian's arc is not installed";
    const fs::path target = user() / "old archives";
    placeArchives(target);

    RunOptions run;
    run.arguments = {target.string()};
    const testing_support::ProcessResult result = kavren("", run);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    expectUserNames(target);
    expectDirShowsOneAliasStemForBoth("U:\\" + dos::shortNameOf("old archives"));
}

}  // namespace
}  // namespace conversion_test
