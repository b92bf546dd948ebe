// The DWC test vectors (tests/fixtures/dwc/VECTORS): both archives decode to
// the listed members; the default writer still makes GREEDY.DWC byte for byte;
// the lookahead of -B makes REPARSED.DWC's stream while the table grows and,
// once it is full, one just as short.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "archive/arc/support/sha256.h"
#include "archive/dwc/dwc_reader.h"
#include "archive/dwc/dwc_writer.h"
#include "archive/dwc/lzw_lookahead_encoder.h"
#include "archive/dwc/lzw_schedule.h"
#include "dwc_test_data.h"

namespace {

using namespace archive::dwc;
using dwc_test::Bytes;

struct VectorMember {
    std::string archive, member;
    std::size_t size = 0;
    std::string sha256;
};

std::vector<VectorMember> readVectors() {
    std::ifstream in(std::string(KAVREN_FIXTURES_DIR) + "/dwc/VECTORS");
    std::vector<VectorMember> members;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        VectorMember member;
        fields >> member.archive >> member.member >> member.size >> member.sha256;
        members.push_back(member);
    }
    return members;
}

// Every member of a fixture archive, decoded, by name.
std::map<std::string, Bytes> decodeAll(const Bytes& archive) {
    MemoryRandomAccess source(archive);
    DwcReader reader(source);
    std::map<std::string, Bytes> members;
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        MemberHeader header = reader.member(i);
        archive::MemorySink out;
        EXPECT_TRUE(reader.extract(header, out).ok()) << header.name;
        members[header.name] = out.bytes();
    }
    return members;
}

Bytes memberData(const Bytes& archive, const std::string& name) {
    MemoryRandomAccess source(archive);
    DwcReader reader(source);
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        MemberHeader header = reader.member(i);
        if (header.name == name) return Bytes(archive.begin() + header.dataOffset, archive.begin() + header.dataOffset + header.compressedSize);
    }
    return {};
}

TEST(DwcVectors, BothArchivesDecodeToTheListedMembers) {
    std::vector<VectorMember> vectors = readVectors();
    ASSERT_EQ(vectors.size(), 7u);
    for (const VectorMember& vector : vectors) {
        SCOPED_TRACE(vector.archive + " " + vector.member);
        std::map<std::string, Bytes> members = decodeAll(dwc_test::readFixture(vector.archive));
        ASSERT_EQ(members.count(vector.member), 1u);
        EXPECT_EQ(members[vector.member].size(), vector.size);
        EXPECT_EQ(arc_test::sha256Hex(members[vector.member]), vector.sha256);
    }
}

TEST(DwcVectors, TheDefaultWriterMakesGreedyDwcByteForByte) {
    Bytes original = dwc_test::readFixture("GREEDY.DWC");
    MemoryRandomAccess source(original);
    DwcReader reader(source);
    MemoryArchiveSink sink;
    DwcWriter writer(sink);
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        MemberHeader header = reader.member(i);
        archive::MemorySink data;
        EXPECT_TRUE(reader.extract(header, data).ok()) << header.name;
        MemoryMemberInput input(data.bytes());
        writer.add(header.name, header.modified, input);
    }
    writer.finish(reader.trailer().archiveTime);   // the only field that is the time of writing
    EXPECT_TRUE(sink.bytes() == original);
}

// Bytes that hold nothing but the first `codes` codes of a stream.
std::size_t bytesOfFirstCodes(std::uint64_t codes) {
    std::uint64_t bits = 0;
    for (std::uint64_t n = 1; n <= codes; ++n) bits += lzw::codeWidth(n) + (lzw::controlFieldBefore(n) ? lzw::kControlFieldBits : 0);
    return static_cast<std::size_t>(bits / 8);
}

TEST(DwcVectors, TheLookaheadMakesReparsedDwcWhileTheTableGrowsAndAsFewCodesAfter) {
    Bytes words = decodeAll(dwc_test::readFixture("GREEDY.DWC"))["WORDS.TXT"];
    ASSERT_EQ(words.size(), 300000u);
    Bytes reparsed = memberData(dwc_test::readFixture("REPARSED.DWC"), "WORDS.TXT");
    // REPARSED.DWC was made with the lookahead's first thresholds; -B now
    // takes a shorter string for a gain of 3 bytes, on the same machinery.
    LookaheadLzwEncoder encoder(LookaheadLzwEncoder::Lookahead{.gain = 2, .candidates = 16});
    archive::MemorySink stream;
    encoder.begin(stream);
    encoder.write(words);
    encoder.finish();
    // Codes 1 to 16128 are chosen while the table grows: the same choices.
    std::size_t growing = bytesOfFirstCodes(lzw::kTableSize - lzw::kFirstFreeCode);
    ASSERT_GE(stream.bytes().size(), growing);
    EXPECT_TRUE(Bytes(stream.bytes().begin(), stream.bytes().begin() + static_cast<std::ptrdiff_t>(growing)) ==
                Bytes(reparsed.begin(), reparsed.begin() + static_cast<std::ptrdiff_t>(growing)));
    // Then both write the fewest codes there are, if not the same ones.
    EXPECT_EQ(stream.bytes().size(), reparsed.size());
}

TEST(DwcVectors, BestCompressionOfEveryMemberReadsBackAndIsNoLarger) {
    std::map<std::string, Bytes> members = decodeAll(dwc_test::readFixture("GREEDY.DWC"));
    for (Effort effort : {Effort::standard, Effort::best}) {
        MemoryArchiveSink sink;
        DwcWriter writer(sink, effort);
        for (const auto& [name, data] : members) {
            MemoryMemberInput input(data);
            writer.add(name, 0, input);
        }
        writer.finish(0);
        EXPECT_EQ(decodeAll(sink.bytes()), members);
        if (effort == Effort::standard) continue;
        MemoryRandomAccess source(sink.bytes());
        DwcReader reader(source);
        Bytes greedy = dwc_test::readFixture("GREEDY.DWC");
        for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
            MemberHeader header = reader.member(i);
            SCOPED_TRACE(header.name);
            EXPECT_LE(header.compressedSize, memberData(greedy, header.name).size());
        }
    }
}

}  // namespace
