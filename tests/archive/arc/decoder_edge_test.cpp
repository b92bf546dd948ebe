// Hand-made members that reach the decoders' edge and error cases, and the
// archive structures around them.

#include <gtest/gtest.h>

#include "archive/arc/support/archive_builder.h"
#include "archive/arc/support/bit_writer.h"
#include "archive/arc/support/decode_all.h"

namespace {

using archive::arc::ArchiveError;
using archive::arc::EntryKind;
using archive::MemberStatus;
using arc_test::Bytes;

// The size and CRC in the header come from `original`, not from `data`. A case can therefore claim
// content that its data does not decode to, which is how the size and CRC mismatches are made.
arc_test::RawMember member(std::uint8_t method, Bytes data, const Bytes& original) {
    arc_test::RawMember m;
    m.method = method;
    m.name = "M.DAT";
    m.data = std::move(data);
    m.originalSize = static_cast<std::uint32_t>(original.size());
    m.crc = arc_test::crcOf(original);
    return m;
}

// Decodes an archive of one member followed by a stored one, which must
// survive whatever the first did.
arc_test::DecodedMember decodeOne(const arc_test::RawMember& first) {
    // The second member uses method 2, stored, so its data is its content and its success depends
    // on nothing but the reader finding the right place after the first.
    Bytes after = arc_test::bytesOf("after");
    auto archive = arc_test::ArchiveBuilder().addRaw(first).addRaw(member(2, after, after)).end().bytes();
    auto decoded = arc_test::decodeAll(archive);
    EXPECT_FALSE(decoded.error) << decoded.errorMessage;
    EXPECT_EQ(decoded.members.size(), 2u);
    // ASSERT macros cannot be used in a function that returns a value, so the count is checked
    // again to keep the indexing below in range.
    if (decoded.members.size() != 2) return {};
    EXPECT_TRUE(decoded.members[1].result.ok());
    EXPECT_EQ(decoded.members[1].data, after);
    return decoded.members[0];
}

// Writes each value as 16 bits, low byte first, negative ones in two's complement: -257 is 0xFEFF
// and becomes FF FE. The squeeze trees below need this, as their leaves are negative numbers.
Bytes u16s(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return out;
}

// Takes `head` by value, so one prefix such as `members` can be extended in many cases without
// being changed.
Bytes concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

Bytes withBits(Bytes head, arc_test::LsbBitWriter& bits) {
    head.insert(head.end(), bits.bytes().begin(), bits.bytes().end());
    return head;
}

struct Case {
    const char* what;
    std::uint8_t method;
    Bytes data;
    Bytes original;
    MemberStatus status;
    std::string message;  // part of the result's message
};

// Runs each hand-made member through decodeOne(), which also checks that the member behind it is
// still found. In the squeeze trees a child of zero or more is a node's index and a negative one
// is a leaf, -(symbol + 1): 'A' is -66 and EOF, symbol 256, is -257.
TEST(DecoderEdges, EachMethodsErrorsAndLimits) {
    // A one-node squeeze tree: bit 0 = 'A', bit 1 = EOF.
    Bytes aOrEnd = u16s({1, -('A' + 1), -257});
    // Crunched data opens with a byte of 12, written here as 8 bits, and its codes start out 9
    // bits wide. Code 300 is above the 256 byte values, so it cannot come first; 400 follows a
    // single 'A', when the table does not reach that far yet.
    arc_test::LsbBitWriter lzwBadFirst, lzwBadCode, crushBad;
    lzwBadFirst.write(12, 8), lzwBadFirst.write(300, 9);
    lzwBadCode.write(12, 8), lzwBadCode.write('A', 9), lzwBadCode.write(400, 9);
    crushBad.write(1, 1), crushBad.write(1, 1);  // string code 257 before any string
    Bytes oldTwoCodes = arc_test::encodeOldCrunch(arc_test::bytesOf("AB"), false);
    oldTwoCodes.push_back(0x77);  // a lone byte holds no 12-bit code
    // Codes come in pairs of three bytes; an odd one out is two bytes, the last nibble padding.
    Bytes oldThreeCodes = arc_test::encodeOldCrunch(arc_test::bytesOf("ABC"), false);
    // Three codes take 36 bits, four and a half bytes rounded up to five. The check makes sure
    // that the input really ends in the padding nibble this case is about.
    ASSERT_EQ(oldThreeCodes.size(), 5u);

    // Squeeze bits are taken from the low end of each byte. 0x00 is eight 0 bits and gives eight
    // 'A's, or three when the original size says three. 0xF8 has three 0 bits and then a 1, so EOF
    // follows the third 'A'. The tree {1, 5, -1} has one node, so child 5 does not exist; {1,
    // -258, -1} names symbol 257, one past EOF; and {2, -1, -2} announces two nodes, four
    // children, but holds only two.
    const Case cases[] = {
        {"squeeze: a lone EOF leaf", 4, u16s({0}), {}, MemberStatus::ok, ""},
        {"squeeze: more than 256 nodes", 4, u16s({257}), {}, MemberStatus::badData, "invalid decode tree"},
        {"squeeze: a child outside the tree", 4, u16s({1, 5, -1}), {}, MemberStatus::badData, "invalid decode tree"},
        {"squeeze: a child beyond EOF", 4, u16s({1, -258, -1}), {}, MemberStatus::badData, "invalid decode tree"},
        {"squeeze: tree cut short", 4, u16s({2, -1, -2}), {}, MemberStatus::badData, "inside its decode tree"},
        {"squeeze: no EOF code, ends with the bytes", 4, concat(aOrEnd, {0x00}), Bytes(8, 'A'), MemberStatus::ok, ""},
        {"squeeze: stops at the original size", 4, concat(aOrEnd, {0x00}), Bytes(3, 'A'), MemberStatus::ok, ""},
        {"squeeze: EOF code ends early", 4, concat(aOrEnd, {0xF8}), Bytes(3, 'A'), MemberStatus::ok, ""},
        {"crunched: leading byte not 12", 8, {13, 0, 0}, {}, MemberStatus::badData, "packed with 13 bits"},
        {"crunched: first code is a string", 8, lzwBadFirst.bytes(), {}, MemberStatus::badData, "starts with string code"},
        {"crunched: code beyond the table", 8, lzwBadCode.bytes(), Bytes{'A'}, MemberStatus::badData, "invalid LZW code 400"},
        {"crunched: no data at all", 8, {}, {}, MemberStatus::ok, ""},
        {"old crunch: a trailing byte is no code", 5, oldTwoCodes, arc_test::bytesOf("AB"), MemberStatus::ok, ""},
        {"old crunch: an odd code ends in a padding nibble", 5, oldThreeCodes, arc_test::bytesOf("ABC"), MemberStatus::ok, ""},
        {"crushed: string code not yet defined", 10, crushBad.bytes(), {}, MemberStatus::unsupported, "Crushed data cannot be decoded"},
        {"distilled: code too large", 11, u16s({0x275, 0}), {}, MemberStatus::unsupported, "Distilled data cannot be decoded"},
        {"stored: data beyond the original size", 2, arc_test::bytesOf("HELLOJUNK"), arc_test::bytesOf("HELLO"), MemberStatus::ok, ""},
        {"stored: less data than the original size", 2, arc_test::bytesOf("HELLO"), arc_test::bytesOf("HELLO, WORLD"), MemberStatus::sizeMismatch, "decoded 5 bytes"},
        {"stored: wrong CRC", 2, arc_test::bytesOf("HELLO"), arc_test::bytesOf("HELLP"), MemberStatus::crcMismatch, "CRC"},
        {"method 12", 12, arc_test::bytesOf("???"), {}, MemberStatus::unsupported, "unknown method 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoded = decodeOne(member(c.method, c.data, c.original));
        EXPECT_EQ(decoded.result.status, c.status) << decoded.result.message;
        EXPECT_NE(decoded.result.message.find(c.message), std::string::npos) << decoded.result.message;
        // Only a sound member has its bytes compared. For the others `original` serves just to
        // fill in the header's size and CRC.
        if (c.status == MemberStatus::ok) {
            EXPECT_EQ(decoded.data, c.original);
        }
    }
}

// A member of no bytes: as writers store it (no data, or what the method
// writes for nothing), it is an empty file for every method.
TEST(DecoderEdges, EmptyMembersOfEveryMethod) {
    // Methods 10 and 11 are included: their data in the cases above ends as unsupported, but a
    // member of no bytes must still come out as an empty file.
    for (std::uint8_t method = 1; method <= 11; ++method) {
        SCOPED_TRACE("method " + std::to_string(method));
        // Tries each method with no data at all and with what an encoder writes for empty input.
        // For squeeze, method 4, that is a tree of zero nodes, built here by hand.
        for (const Bytes& data : {Bytes{}, method == 4 ? u16s({0}) : arc_test::encodeMethod(method, {})}) {
            if (method == 1 && !data.empty()) continue;  // its size is its data's
            auto decoded = decodeOne(member(method, data, {}));
            // The number of data bytes in the message tells which of the two forms failed.
            EXPECT_TRUE(decoded.result.ok()) << data.size() << " bytes: " << decoded.result.message;
            EXPECT_TRUE(decoded.data.empty());
        }
    }
}

TEST(DecoderEdges, SqueezeCodesLongerThanTheLookupTable) {
    // A chain tree: node i's left child is symbol 'a'+i, so that symbol's code
    // is i ones and a zero; node 19's right child is EOF (twenty ones).
    Bytes tree = u16s({20});
    for (int i = 0; i < 20; ++i) {
        // Node 0 gets -98, the leaf for 'a' (97), and 1, the index of the next node. Node 19 gets
        // the leaf for 't' and -257, which ends the chain with EOF.
        Bytes node = u16s({-('a' + i + 1), i < 19 ? i + 1 : -257});
        tree.insert(tree.end(), node.begin(), node.end());
    }
    arc_test::LsbBitWriter bits;
    Bytes original;
    // Mixes short and long codes, of 1, 20, 14, 6, 19 and 2 bits, so that a long code is met at
    // different bit positions and a short one has to be read correctly right after it. The text
    // they spell is "atnfsb".
    for (int i : {0, 19, 13, 5, 18, 1}) {
        // Writes `i` one bits: for 5 the value is 31 in 5 bits, and the zero that follows makes
        // the code for 'f' six bits long. For 0 this writes nothing, and the zero alone is the
        // code for 'a'.
        bits.write((1u << i) - 1, static_cast<unsigned>(i));
        bits.write(0, 1);
        original.push_back(static_cast<std::uint8_t>('a' + i));
    }
    bits.write((1u << 20) - 1, 20);
    auto decoded = decodeOne(member(4, withBits(tree, bits), original));
    EXPECT_TRUE(decoded.result.ok()) << decoded.result.message;
    EXPECT_EQ(decoded.data, original);
}

TEST(ArchiveStructure, EndsAndFaults) {
    Bytes one = arc_test::bytesOf("x");
    // Built without end(), so it stops right after its member's data and the cases can choose what
    // follows.
    Bytes good = arc_test::ArchiveBuilder().addRaw(member(2, one, one)).bytes();
    struct StructureCase {
        const char* what;
        Bytes archive;
        std::size_t members;
        std::optional<ArchiveError::Reason> error;
    };
    Bytes cutHeader(good.begin(), good.begin() + 20);
    Bytes strayByte = good;
    strayByte.push_back('X');
    // The error depends on how far the reader got. With no header found near the start the input
    // is notArc; once a marker has been seen, running out of bytes is truncated; and a byte that
    // starts no header after a sound member is damaged, with that member still counted. The end
    // marker alone is a valid archive of no members.
    const StructureCase cases[] = {
        {"the empty archive", {0x1A, 0x00}, 0, std::nullopt},
        {"an empty file", {}, 0, ArchiveError::Reason::notArc},
        {"a marker and nothing else", {0x1A}, 0, ArchiveError::Reason::truncated},
        {"a header cut short", cutHeader, 0, ArchiveError::Reason::truncated},
        {"a member, then no header", strayByte, 1, ArchiveError::Reason::damaged},
        {"junk too long before the first header", concat(Bytes(65, 'J'), good), 0, ArchiveError::Reason::notArc},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoded = arc_test::decodeAll(c.archive);
        EXPECT_EQ(decoded.members.size(), c.members);
        EXPECT_EQ(decoded.error, c.error) << decoded.errorMessage;
    }
}

// What real files hold after their last member. After the end marker
// nothing counts; where the marker is missing, padding to a block or a SAUCE
// record ends the archive too, with a note, and anything else is the fault
// it looks like.
TEST(ArchiveStructure, WhatFilesPutAfterTheirLastMember) {
    Bytes one = arc_test::bytesOf("x");
    // Has no end marker, which `ended` adds. The same kinds of trailer can thus be tried after
    // both: behind the marker they pass without a note, while without it the reader has to
    // recognise them.
    const Bytes members = arc_test::ArchiveBuilder().addRaw(member(2, one, one)).addRaw(member(2, one, one)).bytes();
    const Bytes ended = concat(members, {0x1A, 0x00});
    Bytes sauce = arc_test::bytesOf("SAUCE00Title of the file");
    // Zeros fill the record up to 128 bytes, the fixed size of a SAUCE record.
    sauce.resize(128, 0);
    const Bytes sauceAfterCtrlZ = concat({0x1A}, sauce);
    // The comment block stands between the Ctrl-Z and the record, so the reader cannot expect
    // "SAUCE" directly after the Ctrl-Z.
    const Bytes comment = concat(concat({0x1A}, arc_test::bytesOf("COMNT" + std::string(64, 'c'))), sauce);
    const Bytes pakTrailer = {0xFE, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 'H', 'i', '!', 0xFE, 0x00};
    const Bytes pkarcComment = concat(arc_test::bytesOf(std::string(32, ' ') + "PK"), {0xAA, 0x55, 0x10, 0x00, 0x00, 0x00});
    struct TrailerCase {
        const char* what;
        Bytes archive;
        std::string note;  // part of the one note expected, empty for none
        std::optional<ArchiveError::Reason> error;
        std::optional<MemberStatus> third = std::nullopt;  // a member read from what follows the two
    };
    // Padding counts as such only if it runs unbroken to the end of the file: 77 NUL bytes give a
    // note, but the same bytes with an 'X' behind them are damage. The last case is one byte
    // longer than the reader's own limit, taken from its constant so that the test follows a
    // change of it.
    const TrailerCase cases[] = {
        {"Ctrl-Z padding after the end marker", concat(ended, Bytes(100, 0x1A)), "", std::nullopt},
        {"a SAUCE record after the end marker", concat(ended, sauceAfterCtrlZ), "", std::nullopt},
        {"a BBS banner after the end marker", concat(ended, arc_test::bytesOf("\r\nDownloaded from The Tower BBS\r\n\x1A")), "", std::nullopt},
        {"PAK's comment records after the end marker", concat(ended, pakTrailer), "", std::nullopt},
        {"PKARC's comment after the end marker", concat(ended, pkarcComment), "", std::nullopt},
        {"no end marker, then Ctrl-Z padding", concat(members, Bytes(77, 0x1A)), "77 bytes of Ctrl-Z padding", std::nullopt},
        // As well the start of a member whose rest was lost.
        {"no end marker, then a lone Ctrl-Z", concat(members, {0x1A}), "", ArchiveError::Reason::truncated},
        {"no end marker, then NUL padding", concat(members, Bytes(77, 0x00)), "77 bytes of NUL padding", std::nullopt},
        {"no end marker, then a SAUCE record", concat(members, sauceAfterCtrlZ), "a SAUCE record", std::nullopt},
        {"no end marker, then a SAUCE record with a comment", concat(members, comment), "a SAUCE record", std::nullopt},
        // Read as a header of Ctrl-Z bytes: an item whose size reaches past the end.
        {"no end marker, then Ctrl-Z bytes and more", concat(members, concat(Bytes(77, 0x1A), {'X'})), "", std::nullopt, MemberStatus::truncated},
        {"no end marker, then NUL bytes and more", concat(members, concat(Bytes(77, 0x00), {'X'})), "", ArchiveError::Reason::damaged},
        {"no end marker, then padding longer than any block", concat(members, Bytes(archive::arc::ArchiveReader::kMaxTrailer + 1, 0x00)), "",
         ArchiveError::Reason::damaged},
    };
    for (const TrailerCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoded = arc_test::decodeAll(c.archive);
        EXPECT_EQ(decoded.error, c.error) << decoded.errorMessage;
        // Must stop the test on a wrong count, as the lines below index up to the third member.
        ASSERT_EQ(decoded.members.size(), c.third ? 3u : 2u);
        EXPECT_TRUE(decoded.members[0].result.ok() && decoded.members[1].result.ok());
        if (c.third) {
            EXPECT_EQ(decoded.members[2].result.status, *c.third);
        }
        if (c.note.empty()) {
            EXPECT_TRUE(decoded.notes.empty()) << decoded.notes.front();
        } else {
            ASSERT_EQ(decoded.notes.size(), 1u);
            EXPECT_NE(decoded.notes[0].find(c.note), std::string::npos) << decoded.notes[0];
        }
    }
}

TEST(ArchiveStructure, SparkMembersAreSkippedWithTheirLongerHeader) {
    Bytes one = arc_test::bytesOf("x");
    // Method 0x82 is stored, 2, with the high bit set. The 12 filler bytes stand for the extra
    // header fields, which lie between the usual header and the data.
    arc_test::RawMember spark = member(0x82, concat(Bytes(12, 0xEE), one), one);
    // The size field counts only the one byte of content, not the 12 before it. A reader that went
    // by the size alone would land inside this member and miss the one decodeOne() puts behind it.
    spark.compressedSizeField = 1;
    auto decoded = decodeOne(spark);
    EXPECT_EQ(decoded.entry.kind, EntryKind::spark);
    EXPECT_EQ(decoded.result.status, MemberStatus::unsupported);
}

TEST(ArchiveStructure, SubdirectoriesNestOnlySoDeep) {
    Bytes one = arc_test::bytesOf("x");
    Bytes nested = arc_test::ArchiveBuilder().addRaw(member(2, one, one)).end().bytes();
    // The loop includes kMaxNesting itself, so it wraps the file in one directory more than the
    // reader allows.
    for (std::size_t depth = 0; depth <= archive::arc::ArchiveReader::kMaxNesting; ++depth) {
        // Method 30 is a directory, whose data is a complete archive with an end marker of its
        // own. Each round packs the whole result of the round before.
        arc_test::RawMember directory = member(30, nested, {});
        directory.name = "D";
        nested = arc_test::ArchiveBuilder().addRaw(directory).end().bytes();
    }
    auto decoded = arc_test::decodeAll(nested);
    EXPECT_EQ(decoded.error, ArchiveError::Reason::damaged);
    // The directories within the limit are reported as members before the error ends the walk. The
    // file at the centre is not reached, or the count would be higher.
    EXPECT_EQ(decoded.members.size(), archive::arc::ArchiveReader::kMaxNesting);
}

}  // namespace
