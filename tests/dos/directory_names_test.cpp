// The shortcuts of name resolution against the full naming rule: on
// generated directories (case variants, aliases that clash, names that take
// an alias's or a tail's place, device names, long names, code-page bytes,
// dot-files), the lazy answers of DirectoryNames, the directory cache with
// its look at a single entry, and a session over a real host directory all
// give what assignDosNames() gives for the whole directory at once.

#include "dos/detail/directory_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "dos/ascii_case.h"
#include "dos/detail/directory_cache.h"
#include "dos/directory_listing.h"
#include "dos/dos_name.h"
#include "dos/session.h"
#include "dos/staged_file.h"
#include "dos_test_support.h"
#include "support/names_only_storage.h"

namespace dos {
namespace {

using detail::DirectoryNames;
using detail::StoredPath;

// Names a directory may hold, chosen to meet every branch of the rule.
const std::vector<std::string> kNamePool = {
    // 8.3 names and their case variants: the byte-wise first keeps the name.
    "a.txt", "A.TXT", "A.txt", "a.TXT", "readme", "README", "ReadMe", "foo.arc", "FOO.ARC", "FOO.DWC", "x", "X",
    // Own names holding '~', among them one an alias would take and tails.
    "LONG~0IK.TXT", "long~0ik.txt", "A~2.TXT", "a~2.txt", "A~3.TXT", "README~2", "ab~c", "AB~C",
    // Long names, with case variants of one hash, and others sharing its start.
    "longfilename.txt", "LongFileName.txt", "LONGFILENAME.TXT", "longfilename.txt2", "longfilename", "long name.txt",
    "wine long name 1.txt", "My Old Archives", "name.tar.gz", "NAME.TAR.GZ", "abcdefghi", "ABCDEFGHI.TXT",
    // Device names, with and without extension.
    "con", "CON", "nul.txt", "NUL.TXT", "aux.c", "com1", "clock$", "lpt3.doc",
    // Code-page bytes (no UTF-8: they keep their name) and UTF-8 (an alias).
    "\x80\x81.TXT", "\x82.txt", "\x82.TXT", "caf\xc3\xa9.txt", "CAF\xc3\xa9.TXT", "\xe9t\xe9.doc",
    // Dot-files and other names DOS cannot hold.
    ".profile", ".PROFILE", "..hidden", "a.b.c", "sp ace", "semi;colon", "x.", ".x", "trailing.",
};

// A directory of `count` names: pool names, some with their case shuffled.
std::vector<std::string> generatedDirectory(std::mt19937& random, std::size_t count) {
    std::set<std::string> names;
    std::uniform_int_distribution<std::size_t> pick(0, kNamePool.size() - 1);
    std::bernoulli_distribution flip(0.3);
    while (names.size() < count) {
        std::string name = kNamePool[pick(random)];
        if (flip(random)) {
            for (char& c : name) c = flip(random) ? toUpperAscii(c) : toLowerAscii(c);
        }
        names.insert(name);
    }
    std::vector<std::string> result(names.begin(), names.end());
    std::shuffle(result.begin(), result.end(), random);
    return result;
}

// The full rule, as the DIR listing applies it: DOS name -> stored name.
std::map<std::string, std::string> fullRule(const std::vector<std::string>& names) {
    const std::vector<std::string> dosNames = assignDosNames(names);
    std::map<std::string, std::string> byDos;
    for (std::size_t i = 0; i < names.size(); ++i) byDos[dosNames[i]] = names[i];
    return byDos;
}

// DOS names no entry shows under: the own names of absent pool names, and tails no one has.
std::vector<std::string> absentDosNames(const std::map<std::string, std::string>& byDos) {
    std::vector<std::string> absent;
    for (const std::string& name : kNamePool) {
        const std::string dosName = shortNameOf(name);
        if (!byDos.contains(dosName)) absent.push_back(dosName);
        for (int number : {2, 3, 4, 9}) {
            const std::string tailed = detail::withNumericTail(dosName, number);
            if (!byDos.contains(tailed)) absent.push_back(tailed);
        }
    }
    return absent;
}

// Asks every question of the full rule's answer, in a random order, so that
// the lazy parts get built in every order.
void expectSameAsFullRule(DirectoryNames& names, const std::map<std::string, std::string>& byDos,
                          std::mt19937& random) {
    struct Question {
        bool byDosName;
        std::string asked;
        std::optional<std::string> expected;
    };
    std::vector<Question> questions;
    for (const auto& [dosName, stored] : byDos) {
        questions.push_back({true, dosName, stored});
        questions.push_back({false, stored, dosName});
    }
    for (const std::string& dosName : absentDosNames(byDos)) questions.push_back({true, dosName, std::nullopt});
    for (const std::string& name : kNamePool) {
        if (std::none_of(byDos.begin(), byDos.end(), [&](const auto& entry) { return entry.second == name; })) {
            questions.push_back({false, name, std::nullopt});
        }
    }
    std::shuffle(questions.begin(), questions.end(), random);
    for (const Question& question : questions) {
        SCOPED_TRACE((question.byDosName ? "stored name of " : "DOS name of ") + question.asked);
        const auto answer = question.byDosName ? names.storedNameOf(question.asked) : names.dosNameOf(question.asked);
        EXPECT_EQ(answer, question.expected);
    }
}

std::string described(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += "'" + name + "' ";
    return text;
}

TEST(DirectoryNamesTest, GivesTheFullRulesNamesOnGeneratedDirectories) {
    std::mt19937 random(12);
    for (int round = 0; round < 400; ++round) {
        const std::vector<std::string> stored = generatedDirectory(random, 1 + static_cast<std::size_t>(round % 30));
        SCOPED_TRACE("round " + std::to_string(round) + ": " + described(stored));
        DirectoryNames names(stored);
        expectSameAsFullRule(names, fullRule(stored), random);
    }
}

TEST(DirectoryNamesTest, FollowsAddedAndRemovedNamesAsTheFullRuleDoes) {
    std::mt19937 random(34);
    std::uniform_int_distribution<std::size_t> pick(0, kNamePool.size() - 1);
    for (int round = 0; round < 60; ++round) {
        std::vector<std::string> stored = generatedDirectory(random, 8);
        DirectoryNames names(stored);
        for (int change = 0; change < 12; ++change) {
            const std::string name = kNamePool[pick(random)];
            const auto present = std::find(stored.begin(), stored.end(), name);
            const bool adding = present == stored.end();
            if (adding) {
                stored.push_back(name);
                names.add(name);
            } else {
                stored.erase(present);
                names.remove(name);
            }
            // The same name again changes nothing: a staged file put over an existing one.
            if (change % 3 == 0 && adding) names.add(name);
            SCOPED_TRACE("round " + std::to_string(round) + ", change " + std::to_string(change) + ": " +
                         described(stored));
            expectSameAsFullRule(names, fullRule(stored), random);
        }
    }
}

// DOS names a new file may be made under: those no entry shows under, and
// the DOS stems of the entries' stems with some extension or none.
std::vector<std::string> newFileCandidates(const std::vector<std::string>& stored,
                                           const std::map<std::string, std::string>& byDos) {
    std::vector<std::string> candidates = absentDosNames(byDos);
    for (const std::string& name : stored) {
        for (const char* extension : {"", ".DWC", ".TXT", ".A"}) {
            const std::string dosName = dosStemOf(splitHostName(name).stem) + extension;
            if (isValidFileName(dosName) && !byDos.contains(dosName)) candidates.push_back(dosName);
        }
    }
    return candidates;
}

// The rule for new files keeps the naming rule whole: the new name shows
// under the DOS name the file was made with, and every other entry keeps
// its DOS name. The directory changes as files are made and removed, so
// that the names that lend their spelling are followed as they change.
TEST(DirectoryNamesTest, ANewFileShowsUnderItsDosNameAndMovesNoOtherEntry) {
    std::mt19937 random(90);
    std::bernoulli_distribution keep(0.3);
    int lent = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> stored = generatedDirectory(random, 1 + static_cast<std::size_t>(round % 25));
        DirectoryNames names(stored);
        std::vector<std::string> candidates = newFileCandidates(stored, fullRule(stored));
        std::shuffle(candidates.begin(), candidates.end(), random);
        for (const std::string& dosName : candidates) {
            const std::vector<std::string> dosBefore = assignDosNames(stored);
            if (std::find(dosBefore.begin(), dosBefore.end(), dosName) != dosBefore.end()) continue;  // made meanwhile
            SCOPED_TRACE("round " + std::to_string(round) + ", " + dosName + " in " + described(stored));
            const std::string made = names.newFileName(dosName);
            EXPECT_EQ(DirectoryNames(stored).newFileName(dosName), made) << "as the directory read afresh gives";
            ASSERT_EQ(std::find(stored.begin(), stored.end(), made), stored.end()) << made;
            lent += made != dosName;
            std::vector<std::string> after = stored;
            after.push_back(made);
            const std::vector<std::string> dosAfter = assignDosNames(after);
            EXPECT_EQ(dosAfter.back(), dosName) << made;
            for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(dosAfter[i], dosBefore[i]) << stored[i];
            if (keep(random)) {
                stored.push_back(made);
                names.add(made);
            } else if (keep(random) && !stored.empty()) {
                names.remove(stored.front());
                stored.erase(stored.begin());
            }
        }
    }
    EXPECT_GT(lent, 500);  // the rule was put to work, not only passed by
}

using NamesOnly = testing_support::NamesOnlyStorage;

// Each question to a fresh cache, so that every one may take the look at a single entry.
TEST(DirectoryNamesTest, TheCachesLookAtOneEntryGivesTheFullRulesAnswer) {
    std::mt19937 random(56);
    for (int round = 0; round < 150; ++round) {
        const std::vector<std::string> stored = generatedDirectory(random, 1 + static_cast<std::size_t>(round % 20));
        SCOPED_TRACE("round " + std::to_string(round) + ": " + described(stored));
        const NamesOnly storage(stored);
        const std::map<std::string, std::string> byDos = fullRule(stored);
        for (const std::string& dosName : absentDosNames(byDos)) {
            detail::DirectoryCache cache;
            auto found = cache.storedNameOf(storage, 'C', {}, dosName);
            ASSERT_TRUE(found);
            EXPECT_EQ(found.value, std::nullopt) << "stored name of " << dosName;
        }
        for (const auto& [dosName, name] : byDos) {
            detail::DirectoryCache forward;
            auto found = forward.storedNameOf(storage, 'C', {}, dosName);
            ASSERT_TRUE(found);
            EXPECT_EQ(found.value, name) << "stored name of " << dosName;
            detail::DirectoryCache backward;
            auto shown = backward.dosNameOf(storage, 'C', {}, name);
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown.value, dosName) << "DOS name of " << name;
        }
    }
}

TEST(DirectoryNamesTest, AnUpperCaseNameOfABigDirectoryIsFoundWithoutReadingIt) {
    std::vector<std::string> stored;
    for (int i = 0; i < 2000; ++i) stored.push_back("A" + std::to_string(i) + ".ARC");
    stored.push_back("lower.arc");
    const NamesOnly storage(stored);
    detail::DirectoryCache cache;
    auto found = cache.storedNameOf(storage, 'B', {}, "A1234.ARC");
    ASSERT_TRUE(found && found.value);
    EXPECT_EQ(*found.value, "A1234.ARC");
    auto shown = cache.dosNameOf(storage, 'B', {}, "A77.ARC");
    ASSERT_TRUE(shown && shown.value);
    EXPECT_EQ(*shown.value, "A77.ARC");
    // A name of few letters is looked for among its case variants, stored
    // so or not there.
    stored.push_back("a12.dwc");
    stored.push_back("A12.dWC");
    const NamesOnly variants(stored);
    auto variant = cache.storedNameOf(variants, 'C', {}, "A12.DWC");
    ASSERT_TRUE(variant && variant.value);
    EXPECT_EQ(*variant.value, "A12.dWC");  // the byte-wise first
    auto none = cache.storedNameOf(variants, 'C', {}, "A500.DWC");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none.value);
    EXPECT_EQ(storage.listings + variants.listings, 0);
    // A name of many letters stored otherwise, or one not there (a new file
    // must not take a case variant's place), needs the directory's names.
    auto lower = cache.storedNameOf(storage, 'B', {}, "LOWER.ARC");
    ASSERT_TRUE(lower && lower.value);
    EXPECT_EQ(*lower.value, "lower.arc");
    auto absent = cache.storedNameOf(storage, 'B', {}, "NEW.DWC");
    ASSERT_TRUE(absent);
    EXPECT_FALSE(absent.value);
    EXPECT_EQ(storage.listings, 1);
}

// The same through a session over a real host directory: each DOS name
// resolves to its entry, and each host path shows under its DOS name.
class HostDirectoryNamesTest : public test::OneDriveFixture {};

TEST_F(HostDirectoryNamesTest, ResolutionOnAHostDirectoryFollowsTheFullRule) {
    std::mt19937 random(78);
    for (int round = 0; round < 12; ++round) {
        const std::filesystem::path directory = d() / ("r" + std::to_string(round));
        const std::vector<std::string> stored = generatedDirectory(random, 24);
        for (const std::string& name : stored) test::writeFile(directory / name);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + described(stored));
        const std::string dosDirectory = "D:\\R" + std::to_string(round) + "\\";
        for (const auto& [dosName, name] : fullRule(stored)) {
            session().reload();  // a fresh cache for each name
            auto resolved = session().resolve(dosDirectory + dosName);
            ASSERT_TRUE(resolved);
            EXPECT_TRUE(resolved.value.exists) << dosName;
            EXPECT_EQ(dos::test::identityOf(session(), dosDirectory + dosName), test::hostIdentity(directory / name)) << dosName;
            session().reload();
            auto located = session().locateHostPath((directory / name).string());
            ASSERT_TRUE(located);
            EXPECT_EQ(located.value.dosPath, dosDirectory + dosName) << name;
        }
    }
}

}  // namespace
}  // namespace dos
