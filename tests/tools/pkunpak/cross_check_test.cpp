// Cross-check with Debian's arc: varied generated inputs archived by arc
// (which picks the method per file; q forces squash instead of crunch, s
// stores), then restored byte for byte by kavren-pkunpak. Skipped without arc.

#include <fstream>

#include "archive/arc/support/decode_all.h"
#include "archive/arc/support/sample_data.h"
#include "pkunpak_fixture.h"

namespace pkunpak_test {

namespace {

// The name serves twice: arc reads the file under it in the sources directory, and the unpacked
// copy is looked up under it in the work directory.
struct Input {
    std::string name;
    arc_test::Bytes data;
};

// Six sizes for each sample kind, from the empty file through 65537, one byte past 64 KiB. A name
// is at most six letters of the kind, the size index and .DAT, so it fits 8.3; kinds must differ
// within those six letters or their files would collide. The seed rises by one per input, which
// keeps runs repeatable.
std::vector<Input> makeInputs() {
    std::vector<Input> inputs;
    const std::size_t sizes[] = {0, 1, 2, 3000, 65537, 300000};
    std::uint64_t seed = 100;
    for (arc_test::SampleKind kind : arc_test::allSampleKinds()) {
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            std::string name = arc_test::sampleKindName(kind).substr(0, 6) + std::to_string(i) + ".DAT";
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            inputs.push_back({name, arc_test::makeSample(kind, sizes[i], seed++)});
        }
    }
    return inputs;
}

class CrossCheck : public PkunpakRun, public testing::WithParamInterface<std::string> {};

TEST_P(CrossCheck, ArcsArchivesComeBackByteForByte) {
    if (arc_test::findOnPath("arc").empty()) GTEST_SKIP() << "Debian's arc is not installed";
    const std::string options = GetParam();
    const std::vector<Input> inputs = makeInputs();
    fs::path sources = temp_.path() / "sources";
    fs::create_directories(sources);
    std::vector<std::string> command{arc_test::findOnPath("arc").string(), options, "CHECK.ARC"};
    for (const Input& input : inputs) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // arc reads it.
        std::ofstream(sources / input.name, std::ios::binary).write(reinterpret_cast<const char*>(input.data.data()), static_cast<std::streamsize>(input.data.size()));
        command.push_back(input.name);
    }
    auto made = runIn(command, sources);
    ASSERT_EQ(made.status, 0) << made.output;
    fs::rename(sources / "CHECK.ARC", arcs_ / "check.arc");

    std::set<int> methods;
    for (const auto& member : arc_test::decodeAll(arc_test::readFileBytes((arcs_ / "check.arc").string())).members) methods.insert(member.entry.header.method);
    // Guards against a cross-check that passes without exercising the methods meant: option "a"
    // must yield 2, 3, 4 and 8 somewhere among the inputs. Further methods are accepted, since
    // only absence fails.
    const std::set<int> expected = options == "a" ? std::set<int>{2, 3, 4, 8} : options == "aq" ? std::set<int>{2, 9} : std::set<int>{2};
    for (int method : expected) EXPECT_TRUE(methods.count(method)) << "arc " << options << " wrote no member of method " << method;

    auto run = pkunpak({"A:\\CHECK"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        EXPECT_TRUE(arc_test::readFileBytes((work_ / input.name).string()) == input.data);
    }
    // With every input already compared by name, an equal count means nothing else was left in the
    // work directory.
    EXPECT_EQ(workFiles().size(), inputs.size());
}

INSTANTIATE_TEST_SUITE_P(Arc, CrossCheck, testing::Values("a", "aq", "as"), [](const auto& param) { return "arc_" + param.param; });

}  // namespace

}  // namespace pkunpak_test
