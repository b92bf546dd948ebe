// DWC archives through the writer and the reader: the byte layout of a small
// archive field by field, round trips, the stored/LZW choice, and damaged
// archives.

#include <gtest/gtest.h>

#include "archive/common/crc16.h"
#include "archive/dwc/dwc_reader.h"
#include "archive/dwc/dwc_writer.h"
#include "dwc_test_data.h"

namespace {

using archive::FormatError;
using archive::MemorySink;
using namespace archive::dwc;
using dwc_test::Bytes;
using dwc_test::operator<<;

// A two-member archive known to be read correctly by a third-party DWC
// reader: A.TXT stored ("Hi" CR LF) at 0, B.TXT by LZW ("abab") at 4,
// headers at 8 and 42, trailer at 76.
const Bytes kExampleArchive = dwc_test::readFixture("example.dwc");

// Only the top byte needs the unsigned type: promoted to int, 0xFF << 24 goes beyond int's range,
// and the time of -1 tested below puts 0xFF there.
std::uint32_t le32(const Bytes& bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}
std::uint16_t le16(const Bytes& bytes, std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }

struct Member {
    std::string name;
    Bytes data;
    std::int64_t modified = 0x20000000;
};

// Adds the members in their order and closes the archive with finish(), which must come before the
// bytes are taken: it gets the time the trailer carries. The default time is the one in the known
// example.
Bytes writeArchive(const std::vector<Member>& members, std::int64_t archiveTime = 0x20000001) {
    MemoryArchiveSink sink;
    DwcWriter writer(sink);
    for (const Member& member : members) {
        MemoryMemberInput input(member.data);
        writer.add(member.name, member.modified, input);
    }
    writer.finish(archiveTime);
    return sink.bytes();
}

// Opens a reader of its own for each call, so nothing an earlier extraction left behind can help
// or harm this one. EXPECT is used because ASSERT cannot leave a function that returns a value.
Bytes extract(const Bytes& archiveBytes, std::uint32_t index) {
    MemoryRandomAccess source(archiveBytes);
    DwcReader reader(source);
    MemorySink out;
    const archive::MemberResult result = reader.extract(reader.member(index), out);
    EXPECT_TRUE(result.ok()) << archive::describeFailure(result);
    EXPECT_EQ(result.size, out.bytes().size());
    return out.bytes();
}

// Runs `action` and returns the FormatError message it threw ("" when none).
template <class Action>
std::string formatErrorOf(Action action) {
    // Just FormatError is turned into text. An exception of another type goes on to the test
    // framework, which fails the test, so it cannot pass for an expected refusal.
    try {
        action();
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

TEST(DwcLayout, WriterMakesTheKnownExampleByteForByte) {
    Bytes archive = writeArchive({{"A.TXT", dwc_test::bytesOf("Hi\r\n"), 0x20000000}, {"B.TXT", dwc_test::bytesOf("abab"), 0x20000001}});
    EXPECT_EQ(archive, kExampleArchive);
}

// Finds everything from the end: the trailer is the last 27 bytes, and the two headers of 34 bytes
// each lie right before it. In a header the offsets are 0 for the name, 13 for the original size,
// 17 for the time, 21 for the compressed size, 25 for the data offset, 29 for the method and 32
// for the CRC.
TEST(DwcLayout, FieldsSitWhereTheFormatPutsThem) {
    Bytes text = dwc_test::textBytes(3000);
    Bytes archive = writeArchive({{"README.TXT", text, 0x5F000000}, {"X.BIN", dwc_test::randomBytes(1000), -1}}, 0x5F000010);
    // Asserted, because with a shorter archive the unsigned subtractions below would wrap round
    // and the reads would land outside the vector.
    ASSERT_GE(archive.size(), 27u + 2 * 34u);
    std::size_t trailer = archive.size() - 27;
    EXPECT_EQ(le16(archive, trailer), 27);
    EXPECT_EQ(archive[trailer + 2], 34);
    EXPECT_EQ(Bytes(archive.begin() + trailer + 3, archive.begin() + trailer + 16), Bytes(13, 0));
    EXPECT_EQ(le32(archive, trailer + 16), 0x5F000010u);
    EXPECT_EQ(le32(archive, trailer + 20), 2u);
    EXPECT_EQ(std::string(archive.end() - 3, archive.end()), "DWC");

    std::size_t first = trailer - 2 * 34;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&archive[first])), "README.TXT");
    EXPECT_EQ(le32(archive, first + 13), text.size());
    EXPECT_EQ(le32(archive, first + 17), 0x5F000000u);
    std::uint32_t csize = le32(archive, first + 21);
    EXPECT_EQ(le32(archive, first + 25), 0u);
    EXPECT_EQ(archive[first + 29], 1) << "text is packed by LZW";
    EXPECT_EQ(archive[first + 30], 0);
    EXPECT_EQ(archive[first + 31], 0);
    EXPECT_LT(csize, text.size());
    // The CRC covers the compressed bytes, not the original ones.
    EXPECT_EQ(le16(archive, first + 32), archive::Crc16::of(std::span(archive).first(csize)));

    std::size_t second = first + 34;
    EXPECT_EQ(le32(archive, second + 17), 0xFFFFFFFFu) << "times are signed";
    EXPECT_EQ(le32(archive, second + 25), csize) << "data blocks follow one another";
    EXPECT_EQ(archive[second + 29], 2) << "random data is stored";
    EXPECT_EQ(le32(archive, second + 21), 1000u);
    EXPECT_EQ(first, csize + 1000u) << "headers follow the data";
}

TEST(DwcLayout, EmptyArchiveIsTheTrailerAlone) {
    Bytes archive = writeArchive({}, 0);
    EXPECT_EQ(archive.size(), 27u);
    MemoryRandomAccess source(archive);
    EXPECT_EQ(DwcReader(source).memberCount(), 0u);
}

TEST(DwcReader, ReadsTheKnownExample) {
    MemoryRandomAccess source(kExampleArchive);
    DwcReader reader(source);
    ASSERT_EQ(reader.memberCount(), 2u);
    EXPECT_EQ(reader.trailer().archiveTime, 0x20000001);
    MemberHeader a = reader.member(0), b = reader.member(1);
    EXPECT_EQ(a.name, "A.TXT");
    EXPECT_EQ(a.method(), 2);
    EXPECT_EQ(a.crc, 0x2B43);
    EXPECT_EQ(b.name, "B.TXT");
    EXPECT_EQ(b.method(), 1);
    EXPECT_EQ(b.dataOffset, 4u);
    EXPECT_EQ(b.modified, 0x20000001);
    EXPECT_EQ(extract(kExampleArchive, 0), dwc_test::bytesOf("Hi\r\n"));
    EXPECT_EQ(extract(kExampleArchive, 1), dwc_test::bytesOf("abab"));
}

TEST(DwcRoundTrip, EveryMemberComesBackWithNameSizeAndTime) {
    std::vector<Member> members = {{"EMPTY", {}, 1},
                                   {"ONE.BYT", {0x7F}, 2},
                                   {"RUNS.DAT", Bytes(70000, 0x90), 3},
                                   {"TEXT.TXT", dwc_test::textBytes(200000), 4},
                                   {"RANDOM.BIN", dwc_test::randomBytes(300000), 5},
                                   {"TABLE.FUL", dwc_test::distinctPairs(16129), 6},
                                   {"WIDTH.SW", dwc_test::distinctPairs(768), 7}};
    Bytes archive = writeArchive(members);
    MemoryRandomAccess source(archive);
    DwcReader reader(source);
    ASSERT_EQ(reader.memberCount(), members.size());
    for (std::uint32_t i = 0; i < members.size(); ++i) {
        MemberHeader header = reader.member(i);
        EXPECT_EQ(header.name, members[i].name);
        EXPECT_EQ(header.originalSize, members[i].data.size());
        EXPECT_EQ(header.modified, members[i].modified);
        EXPECT_EQ(extract(archive, i), members[i].data) << members[i].name;
    }
}

// One reader decodes every member with the same LZW decoder: each member
// comes out as from a reader of its own, whatever came before it (a member
// past the table freeze, a damaged member that stopped half way).
TEST(DwcReader, EveryMemberDecodesAsWithAReaderOfItsOwn) {
    // The order matters: each small member follows one that may leave the shared decoder in an
    // awkward state, SMALL after the long LARGE and AFTER after DAMAGED, and LARGE2 checks that a
    // long member still works at the end.
    Bytes large = dwc_test::textBytes(300000);
    Bytes small = dwc_test::bytesOf("abcabcabcab");
    Bytes archive = writeArchive({{"LARGE", large}, {"SMALL", small}, {"DAMAGED", dwc_test::textBytes(40000)}, {"AFTER", small}, {"LARGE2", large}});
    MemoryRandomAccess source(archive);
    DwcReader reader(source);
    // The reader is needed to find the block, so the byte is changed after opening. Both readers
    // must meet the damage, which works because the sources look at `archive` itself and not at a
    // copy.
    archive[reader.member(2).dataOffset + 100] ^= 0x5A;   // a code in the middle of the stream
    ASSERT_EQ(reader.memberCount(), 5u);
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        MemberHeader member = reader.member(i);
        SCOPED_TRACE(member.name);
        MemorySink shared;
        const archive::MemberResult sharedResult = reader.extract(member, shared);
        MemorySink alone;
        MemoryRandomAccess own(archive);
        const archive::MemberResult aloneResult = DwcReader(own).extract(member, alone);
        EXPECT_EQ(sharedResult.status, aloneResult.status);
        EXPECT_EQ(sharedResult.message, aloneResult.message);
        EXPECT_EQ(shared.bytes(), alone.bytes());
        EXPECT_EQ(sharedResult.ok(), member.name != "DAMAGED");
    }
    // LARGE2 again, straight after itself: the last member may not leave anything that spoils a
    // second extraction.
    MemorySink last;
    EXPECT_TRUE(reader.extract(reader.member(4), last).ok());
    EXPECT_EQ(last.bytes(), large);
}

Bytes concatenated(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct MethodCase {
    const char* name;
    Bytes data;
    Method method;
};

class DwcMethodChoice : public testing::TestWithParam<MethodCase> {};

// -B stores what the default stores (both of its ways outgrow the
// original then) and is never larger.
TEST_P(DwcMethodChoice, TakesTheSmallerWayWhetherOrNotTheSizeIsKnown) {
    const MethodCase& c = GetParam();
    std::uint32_t defaultSize = 0;
    // Standard has to come first: it sets defaultSize, the bound that the sizes of the best effort
    // are held to.
    for (Effort effort : {Effort::standard, Effort::best}) {
        SCOPED_TRACE(effort == Effort::best ? "-B" : "default");
        Bytes archives[2];
        for (bool sizeKnown : {true, false}) {
            MemoryArchiveSink sink;
            DwcWriter writer(sink, effort);
            MemoryMemberInput input(c.data, sizeKnown);
            const MemberHeader& header = writer.add("M", 0, input);
            EXPECT_EQ(header.method(), static_cast<std::uint8_t>(c.method));
            // Storing takes exactly the original's length, so the smaller way never has to exceed
            // it; originals under four bytes are allowed 4.
            EXPECT_LE(header.compressedSize, std::max<std::size_t>(c.data.size(), 4));
            if (effort == Effort::standard) defaultSize = header.compressedSize;
            // In the standard rounds this compares the size with itself; it only tells something
            // in the best rounds.
            EXPECT_LE(header.compressedSize, defaultSize);
            writer.finish(0);
            archives[sizeKnown] = sink.bytes();
        }
        // Giving up LZW early (size known) ends in the same archive as finishing it.
        EXPECT_EQ(archives[0], archives[1]);
    }
}

// "abab" takes four bytes by LZW, as many as stored, and the tie goes to LZW. In the last case
// 40000 bytes of text go before 100000 random ones, so a gain at the start must not settle the
// method: what counts is the size of the whole.
INSTANTIATE_TEST_SUITE_P(Inputs, DwcMethodChoice,
                         testing::Values(MethodCase{"empty", {}, Method::stored}, MethodCase{"text", dwc_test::textBytes(50000), Method::lzw},
                                         MethodCase{"tie_keeps_lzw", dwc_test::bytesOf("abab"), Method::lzw},
                                         MethodCase{"four_distinct_bytes", dwc_test::bytesOf("abcd"), Method::stored},
                                         MethodCase{"random", dwc_test::randomBytes(500000), Method::stored},
                                         MethodCase{"text_then_random", concatenated(dwc_test::textBytes(40000), dwc_test::randomBytes(100000)),
                                                    Method::stored}),
                         dwc_test::CaseName());

// Remembers the largest size the archive had at any moment.
class PeakArchiveSink : public MemoryArchiveSink {
public:
    // The position is looked at after every write, because the final size hides a detour: a packer
    // that wrote too many codes, went back and stored the data instead would end at the right
    // length.
    void write(std::span<const std::uint8_t> bytes) override {
        MemoryArchiveSink::write(bytes);
        peak_ = std::max<std::uint64_t>(peak_, position());
    }
    std::uint64_t peak() const { return peak_; }

private:
    std::uint64_t peak_ = 0;
};

TEST(DwcMemberPacker, NeverWritesMoreThanTheOriginalWhenItsSizeIsKnown) {
    Bytes random = dwc_test::randomBytes(300000);
    PeakArchiveSink sink;
    MemberPacker packer;
    MemoryMemberInput input(random);
    PackedMember packed = packer.pack(sink, input, "R.BIN");
    EXPECT_EQ(packed.method, Method::stored);
    // Equal and not merely at most: the stored bytes reach this height themselves, and an LZW
    // attempt that ran even one byte further would show.
    EXPECT_EQ(sink.peak(), random.size());
}

TEST(DwcWriter, MembersPackedElsewhereMakeTheSameArchive) {
    std::vector<Member> members = {{"A.TXT", dwc_test::textBytes(40000)}, {"B.BIN", dwc_test::randomBytes(9000)}, {"C", {}}};
    MemoryArchiveSink sink;
    DwcWriter writer(sink);
    MemberPacker packer;
    for (const Member& member : members) {
        // Each member is packed into an empty sink, where its block starts at 0. addPacked()
        // therefore has to give the block its place in the archive; B.BIN, for one, comes after
        // A.TXT's data.
        MemoryArchiveSink spill;
        MemoryMemberInput input(member.data);
        PackedMember packed = packer.pack(spill, input, member.name);
        archive::MemorySource data(spill.bytes());
        writer.addPacked(member.name, member.modified, packed, data);
    }
    // The same time as writeArchive()'s default, or the trailers would differ.
    writer.finish(0x20000001);
    EXPECT_EQ(sink.bytes(), writeArchive(members));
}

// An input whose every reading is one byte shorter than the one before (a
// file that shrank while being packed), and that counts its readings.
class ShrinkingInput : public MemberInput {
public:
    explicit ShrinkingInput(Bytes bytes, bool shrinks = true) : bytes_(std::move(bytes)), shrinks_(shrinks), source_(bytes_) {}
    // The count goes up after the length is worked out: the first reading gets all the bytes, the
    // second one less, the third two less. With shrinks_ false each gets everything, and the class
    // just counts.
    archive::ByteSource& restart() override {
        source_ = archive::MemorySource(std::span(bytes_).first(bytes_.size() - (shrinks_ ? readings_ : 0)));
        ++readings_;
        return source_;
    }
    std::size_t readings() const { return readings_; }

private:
    Bytes bytes_;
    bool shrinks_;
    std::size_t readings_ = 0;
    // Declared after bytes_, since the constructor makes it from bytes_ and members are
    // initialised in the order of their declaration.
    archive::MemorySource source_;
};

// Only a member too large to hold is read twice (to be stored after LZW
// grew it), and a change between the readings is refused.
TEST(DwcWriter, RefusesAnInputThatChangesBetweenItsReadings) {
    for (Effort effort : {Effort::standard, Effort::best}) {
        SCOPED_TRACE(effort == Effort::best ? "-B" : "default");
        MemoryArchiveSink sink;
        DwcWriter writer(sink, effort);
        // Random bytes make LZW grow, and 1000 more than the packer holds make it read the input
        // again to store it; that second reading comes up one byte short.
        ShrinkingInput input(dwc_test::randomBytes(MemberPacker::kHeldLimit + 1000));
        EXPECT_EQ(formatErrorOf([&] { writer.add("R.BIN", 0, input); }), "R.BIN: changed while being packed");
    }
}

// What fits in the packer's buffer is read once, whichever way it is packed.
TEST(DwcMemberPacker, ReadsAHeldMemberOnce) {
    struct Case {
        const char* name;
        Bytes data;
        Effort effort;
        std::size_t readings;
    };
    // The last two cases mark the border: kHeldLimit bytes are still held, while one more needs a
    // second reading when LZW loses.
    const Case cases[] = {
        {"text", dwc_test::textBytes(100000), Effort::standard, 1},
        {"random, stored", dwc_test::randomBytes(100000), Effort::standard, 1},
        {"text, -B", dwc_test::textBytes(100000), Effort::best, 1},
        {"random, stored, -B", dwc_test::randomBytes(100000), Effort::best, 1},
        {"exactly the buffer, stored", dwc_test::randomBytes(MemberPacker::kHeldLimit), Effort::standard, 1},
        {"one byte more, stored", dwc_test::randomBytes(MemberPacker::kHeldLimit + 1), Effort::standard, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemberPacker packer(c.effort);
        MemoryArchiveSink sink;
        // Told not to shrink, so that a second reading is counted and not refused.
        ShrinkingInput input(c.data, false);
        PackedMember packed = packer.pack(sink, input, "M");
        EXPECT_EQ(input.readings(), c.readings);
        EXPECT_EQ(packed.originalSize, c.data.size());
    }
}

TEST(DwcWriter, CopiesMembersOfAnotherArchiveUnchanged) {
    Bytes original = writeArchive({{"A.TXT", dwc_test::textBytes(5000)}, {"B.BIN", dwc_test::randomBytes(3000)}});
    MemoryRandomAccess source(original);
    DwcReader reader(source);
    MemoryArchiveSink sink;
    DwcWriter writer(sink);
    Bytes fresh = dwc_test::bytesOf("new member");
    MemoryMemberInput input(fresh);
    // The new member goes in first to move the others: A.TXT's block was at offset 0 and now lies
    // behind NEW.TXT's, so the extractions below succeed only if copy() puts new offsets into the
    // headers.
    writer.add("NEW.TXT", 9, input);
    for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
        MemberHeader member = reader.member(i);
        RangeSource block = reader.rawBlock(member);
        writer.copy(member, block);
    }
    writer.finish(0);
    const Bytes& copy = sink.bytes();
    EXPECT_EQ(extract(copy, 0), fresh);
    EXPECT_EQ(extract(copy, 1), dwc_test::textBytes(5000));
    EXPECT_EQ(extract(copy, 2), dwc_test::randomBytes(3000));
}

TEST(DwcWriter, RefusesToCarryOverADamagedMember) {
    Bytes original = kExampleArchive;
    // Byte 5 lies in B.TXT's block, 4 to 7. The CRC covers the compressed bytes, so the damage
    // shows without unpacking the member.
    original[5] ^= 0x01;
    MemoryRandomAccess source(original);
    DwcReader reader(source);
    MemoryArchiveSink sink;
    DwcWriter writer(sink);
    MemberHeader member = reader.member(1);
    RangeSource block = reader.rawBlock(member);
    EXPECT_EQ(formatErrorOf([&] { writer.copy(member, block); }), "B.TXT: CRC error, not carried over");
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    const char* message;   // expected in the error when opening, or in "NAME: " and the member's result when extracting
};

class DwcDamagedArchive : public testing::TestWithParam<Damage> {};

TEST_P(DwcDamagedArchive, IsReportedClearly) {
    Bytes archive = kExampleArchive;
    GetParam().apply(archive);
    // Opening the reader belongs inside as well: damage to the trailer is thrown there, while a
    // failed extraction comes back as a result. Throwing that result as a FormatError brings both
    // kinds to the one message checked below.
    std::string message = formatErrorOf([&] {
        MemoryRandomAccess source(archive);
        DwcReader reader(source);
        for (std::uint32_t i = 0; i < reader.memberCount(); ++i) {
            MemorySink out;
            const MemberHeader member = reader.member(i);
            const archive::MemberResult result = reader.extract(member, out);
            if (!result.ok()) throw FormatError(member.name + ": " + archive::describeFailure(result));
        }
    });
    // A part is enough, so a case may leave out values such as the CRC of the damaged data. No
    // error at all gives "", in which none of the texts is found.
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << "message: " << message;
}

// Behind 8 bytes of data and two headers of 34: 8 + 68 = 76.
constexpr std::size_t kTrailerAt = 76;

// A.TXT's header is at 8 and B.TXT's at 42. The fields are little-endian, so the byte chosen
// decides the size of the damage: 1 in the second byte of the count turns 2 into 2 + 256 = 258
// members, and 1 in the top byte of B.TXT's data offset turns 4 into 16777220, far past the end.
// Method byte 0x41 is LZW's 1 with 0x40 set. An original size of 3 for A.TXT contradicts its
// stored block of 4 bytes.
INSTANTIATE_TEST_SUITE_P(
    Damages, DwcDamagedArchive,
    testing::Values(
        Damage{"flipped_stored_byte", [](Bytes& a) { a[1] ^= 0x20; }, "A.TXT: CRC error (archive says 0x2B43, data gives "},
        Damage{"flipped_lzw_byte", [](Bytes& a) { a[4] ^= 0x80; }, "B.TXT: CRC error (archive says 0xEFF6"},
        Damage{"truncated", [](Bytes& a) { a.resize(60); }, "not a DWC archive"},
        Damage{"too_short", [](Bytes& a) { a.resize(10); }, "not a DWC archive (too short)"},
        Damage{"signature", [](Bytes& a) { a.back() = 'X'; }, "not a DWC archive"},
        Damage{"trailer_size", [](Bytes& a) { a[kTrailerAt] = 5; }, "damaged DWC trailer (trailer size 5"},
        Damage{"header_size", [](Bytes& a) { a[kTrailerAt + 2] = 12; }, "damaged DWC trailer (header size 12"},
        Damage{"member_count", [](Bytes& a) { a[kTrailerAt + 21] = 1; }, "damaged DWC trailer (258 members"},
        Damage{"data_offset", [](Bytes& a) { a[42 + 28] = 1; }, "B.TXT: data goes beyond the end"},
        Damage{"unknown_method", [](Bytes& a) { a[42 + 29] = 3; }, "B.TXT: unsupported (unknown method 3)"},
        Damage{"encrypted", [](Bytes& a) { a[42 + 29] = 0x41; }, "B.TXT: unsupported (encrypted, not supported)"},
        Damage{"original_size", [](Bytes& a) { a[42 + 13] = 9; }, "B.TXT: damaged data (compressed data ends early"},
        Damage{"stored_size", [](Bytes& a) { a[8 + 13] = 3; }, "A.TXT: size error (stored with 4 bytes for 3)"}),
    dwc_test::CaseName());

}  // namespace
