// The fixtures that the test-only encoders made (methods no tool here
// writes) decode correctly with third-party decoders: nomarch for methods 1,
// 5 and 6, unar for 7, 10 and 11 (nomarch has none of those). Skipped when the
// peer is not installed.

#include <gtest/gtest.h>

#include "archive/arc/support/decode_all.h"
#include "archive/arc/support/manifest.h"
#include "archive/arc/support/peers.h"
#include "support/process.h"
#include "archive/arc/support/sha256.h"

namespace {

struct PeerCase {
    std::string archive;
    std::string peer;
};

class PeerCheck : public testing::TestWithParam<PeerCase> {};

std::vector<std::string> peerCommand(const PeerCase& c, const std::filesystem::path& archive) {
    std::string peer = arc_test::findOnPath(c.peer).string();
    if (c.peer == "nomarch") return {peer, "-U", archive.string()};
    return {peer, "-q", "-D", "-o", ".", archive.string()};
}

TEST_P(PeerCheck, ThirdPartyDecoderRestoresEveryMember) {
    const PeerCase& c = GetParam();
    if (arc_test::findOnPath(c.peer).empty()) GTEST_SKIP() << c.peer << " is not installed";
    std::filesystem::path archive = arc_test::arcFixturesDir() + c.archive;
    testing_support::ProcessResult run;
    std::unique_ptr<testing_support::TempDir> out;
    // unar 1.10 reads uninitialised memory in its crushed decoder and dies by
    // a signal on about half of its runs, depending on the address layout.
    // A peer that crashes says nothing about the archive, so try again; only
    // a peer that ran to its end gives a verdict.
    constexpr int attempts = 40;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        out = std::make_unique<testing_support::TempDir>();
        testing_support::ProcessOptions options;
        options.workingDirectory = out->path();
        run = testing_support::run(peerCommand(c, archive), options);
        if (run.status < 128) break;
    }
    if (run.status >= 128) GTEST_SKIP() << c.peer << " crashed on all " << attempts << " attempts";
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto manifest = arc_test::readManifest();
    for (const auto& line : manifest.at(c.archive)) {
        SCOPED_TRACE(line.member);
        auto extracted = out->path() / line.member;
        ASSERT_TRUE(std::filesystem::exists(extracted));
        EXPECT_EQ(arc_test::sha256Hex(arc_test::readFileBytes(extracted.string())), line.sha256);
    }
}

INSTANTIATE_TEST_SUITE_P(Arc, PeerCheck,
                         testing::Values(PeerCase{"oldstored.arc", "nomarch"}, PeerCase{"crunch5.arc", "nomarch"}, PeerCase{"crunch6.arc", "nomarch"},
                                         PeerCase{"crunch7.arc", "unar"}, PeerCase{"crushed.arc", "unar"}, PeerCase{"distilled.arc", "unar"}),
                         [](const auto& param) { return param.param.archive.substr(0, param.param.archive.find('.')); });

}  // namespace
