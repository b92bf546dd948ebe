// The LZW variant: the worked example, the code-width schedule checked
// against an independent packer, round trips of the greedy and the -B
// encoder, streaming, and damaged streams.

#include <gtest/gtest.h>

#include "archive/common/byte_stream.h"
#include "archive/common/crc16.h"
#include "archive/dwc/lzw_decoder.h"
#include "archive/dwc/lzw_encoder.h"
#include "archive/dwc/lzw_lookahead_encoder.h"
#include "dwc_test_data.h"

namespace {

using archive::FormatError;
using archive::MemorySink;
using archive::MemorySource;
using dwc_test::Bytes;
using dwc_test::operator<<;

// The stream `encoder` makes of `input`, handed over in pieces of `piece`
// bytes (0: all at once).
template <class Encoder>
Bytes encodeWith(Encoder& encoder, const Bytes& input, std::size_t piece) {
    MemorySink sink;
    encoder.begin(sink);
    if (piece == 0) piece = input.size() + 1;
    for (std::size_t at = 0; at < input.size(); at += piece)
        encoder.write(std::span(input).subspan(at, std::min(piece, input.size() - at)));
    encoder.finish();
    return sink.bytes();
}

Bytes encode(const Bytes& input, std::size_t piece = 0) {
    archive::dwc::LzwEncoder encoder;
    return encodeWith(encoder, input, piece);
}

Bytes decode(const Bytes& compressed, std::uint64_t size) {
    MemorySource source(compressed);
    MemorySink sink;
    archive::dwc::decodeLzw(source, sink, size);
    return sink.bytes();
}

// Packs codes MSB first with the widths as the DWC format tables list them,
// written out by hand so that the encoder's own schedule is not the judge.
class ReferencePacker {
public:
    void code(std::uint32_t value) {
        ++count_;
        if (count_ > 1 && (count_ - 1) % 512 == 256) bits(controlValue_, 3);
        bits(value, widthOf(count_));
    }
    void bits(std::uint32_t value, unsigned width) {
        for (unsigned i = width; i-- > 0;) {
            current_ = static_cast<std::uint8_t>((current_ << 1) | ((value >> i) & 1));
            if (++filled_ == 8) {
                bytes_.push_back(current_);
                current_ = 0;
                filled_ = 0;
            }
        }
    }
    void setControlValue(std::uint32_t value) { controlValue_ = value; }
    Bytes finish() {
        if (filled_ > 0) bytes_.push_back(static_cast<std::uint8_t>(current_ << (8 - filled_)));
        return bytes_;
    }

private:
    static unsigned widthOf(std::uint64_t n) {
        if (n <= 256) return 9;
        if (n <= 768) return 10;
        if (n <= 1792) return 11;
        if (n <= 3840) return 12;
        if (n <= 7936) return 13;
        return 14;
    }
    Bytes bytes_;
    std::uint8_t current_ = 0;
    unsigned filled_ = 0;
    std::uint64_t count_ = 0;
    std::uint32_t controlValue_ = 0;
};

TEST(LzwWorkedExample, AbabPacksToFourBytesWithKnownCrc) {
    Bytes compressed = encode(dwc_test::bytesOf("abab"));
    EXPECT_EQ(compressed, (Bytes{0x30, 0x98, 0xA0, 0x00}));
    EXPECT_EQ(archive::Crc16::of(compressed), 0xEFF6);
    EXPECT_EQ(decode(compressed, 4), dwc_test::bytesOf("abab"));
}

// Streams of exactly n literal codes: they end right before, at and after
// every width switch and the moment the table fills (entry 16383 comes with
// code 16128), and run on with the table frozen.
class LzwLiteralStream : public testing::TestWithParam<std::size_t> {};

TEST_P(LzwLiteralStream, MatchesTheReferencePackingAndRoundTrips) {
    std::size_t codes = GetParam();
    Bytes input = dwc_test::distinctPairs(codes);
    ReferencePacker reference;
    for (std::uint8_t byte : input) reference.code(byte);
    Bytes compressed = encode(input);
    ASSERT_EQ(compressed, reference.finish());
    EXPECT_EQ(decode(compressed, input.size()), input);
}

INSTANTIATE_TEST_SUITE_P(WidthSwitchesAndTableFull, LzwLiteralStream,
                         testing::Values(1, 2, 255, 256, 257, 768, 769, 1280, 1281, 1792, 1793, 3840, 3841, 7936, 7937,
                                         16127, 16128, 16129, 16130, 20000, 65536));

struct RoundTripCase {
    const char* name;
    Bytes input;
};

class LzwRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(LzwRoundTrip, DecodesToTheInput) {
    const Bytes& input = GetParam().input;
    Bytes compressed = encode(input);
    EXPECT_EQ(decode(compressed, input.size()), input);
    // The input arriving in small pieces makes the same stream.
    EXPECT_EQ(encode(input, 7), compressed);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LzwRoundTrip,
    testing::Values(RoundTripCase{"empty", {}}, RoundTripCase{"one_byte", {0x41}},
                    RoundTripCase{"run_of_a", Bytes(5000, 'a')},          // every code but the first is KwKwK
                    RoundTripCase{"zeros", Bytes(200000, 0)},
                    RoundTripCase{"ab_repeated", dwc_test::repeated("ab", 3000)},
                    RoundTripCase{"text", dwc_test::textBytes(300000)},
                    RoundTripCase{"random_fills_table", dwc_test::randomBytes(400000)}),
    dwc_test::CaseName());

TEST(LzwEncoder, ForgetsTheLastStreamWhenBegunAgain) {
    Bytes text = dwc_test::textBytes(100000);
    archive::dwc::LzwEncoder encoder;
    for (const Bytes& before : {dwc_test::randomBytes(50000), dwc_test::bytesOf("ab")}) {
        MemorySink first, second;
        encoder.begin(first);
        encoder.write(before);
        encoder.finish();
        encoder.begin(second);
        encoder.write(text);
        encoder.finish();
        EXPECT_EQ(second.bytes(), encode(text));
    }
}

// A stream's size follows from its count of codes alone (widths and control
// fields as the reference packer lays them out), at every change of width
// and control field and far past the table's filling.
TEST(LzwSchedule, StreamSizeFollowsFromTheCountOfCodes) {
    ReferencePacker reference;
    std::uint64_t count = 0;
    for (std::uint64_t codes : {0, 1, 2, 255, 256, 257, 258, 768, 769, 1792, 1793, 3840, 3841, 7936, 7937, 16128, 16129, 16640, 100001}) {
        SCOPED_TRACE(codes);
        for (; count < codes; ++count) reference.code(0);
        ReferencePacker copy = reference;
        EXPECT_EQ(archive::dwc::lzw::streamBytes(codes), copy.finish().size());
    }
}

// Counting only, from any moment on, tells the size of the stream that
// writing would have made, whether the table fills or not.
TEST(LzwEncoder, CountingOnlyTellsTheSizeOfTheWrittenStream) {
    struct Case {
        const char* name;
        Bytes input;
        std::size_t countFrom;
    };
    const Case cases[] = {{"small_text_from_the_start", dwc_test::textBytes(20000), 0},
                          {"small_text_half_way", dwc_test::textBytes(20000), 10000},
                          {"text_past_the_freeze", dwc_test::textBytes(300000), 16000},
                          {"random_past_the_freeze", dwc_test::randomBytes(100000), 50000},
                          {"zeros", Bytes(200000, 0), 1}};
    archive::dwc::LzwEncoder encoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySink sink;
        encoder.begin(sink);
        encoder.write(std::span(c.input).first(c.countFrom));
        encoder.countOnly();
        encoder.write(std::span(c.input).subspan(c.countFrom));
        encoder.finish();
        EXPECT_EQ(encoder.streamSize(), encode(c.input).size());
        EXPECT_LE(sink.bytes().size(), encoder.streamSize());
    }
}

// The two ways of -B: greedy while the table grows (then the fewest codes),
// and the lookahead while it grows (then the fewest codes).
enum class Growth { greedy, lookahead };

Bytes encodeBest(const Bytes& input, Growth growth, std::size_t piece = 0) {
    if (growth == Growth::greedy) {
        archive::dwc::LzwEncoder encoder(archive::dwc::LzwEncoder::WhenFull::fewestCodes);
        return encodeWith(encoder, input, piece);
    }
    archive::dwc::LookaheadLzwEncoder encoder;
    return encodeWith(encoder, input, piece);
}

Bytes textThenOther(std::size_t size) {
    Bytes bytes = dwc_test::textBytes(size / 2);
    Bytes other = dwc_test::repeated("0123456789abcdef<>", size / 36);
    bytes.insert(bytes.end(), other.begin(), other.end());
    return bytes;
}

// Both ways of -B, on inputs that end before, at and after the moment the
// table fills: the stream decodes to the input, is the same whatever pieces
// the input comes in, and with the greedy parse while the table grows it is
// never longer than the greedy encoder's (it writes the same codes until the
// table is full, and the fewest after).
class BestLzwRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(BestLzwRoundTrip, DecodesToTheInputAndNeverLosesToGreedy) {
    const Bytes& input = GetParam().input;
    for (Growth growth : {Growth::greedy, Growth::lookahead}) {
        SCOPED_TRACE(growth == Growth::greedy ? "greedy while growing" : "lookahead while growing");
        Bytes compressed = encodeBest(input, growth);
        EXPECT_TRUE(decode(compressed, input.size()) == input);
        EXPECT_TRUE(encodeBest(input, growth, 4093) == compressed);
        if (growth == Growth::greedy) {
            EXPECT_LE(compressed.size(), encode(input).size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BestLzwRoundTrip,
    testing::Values(RoundTripCase{"empty", {}}, RoundTripCase{"one_byte", {0x41}}, RoundTripCase{"two_bytes", {0x41, 0x41}},
                    RoundTripCase{"run_of_a", Bytes(5000, 'a')}, RoundTripCase{"zeros", Bytes(300000, 0)},
                    RoundTripCase{"ab_repeated", dwc_test::repeated("ab", 30000)},
                    // Literal codes only: the table fills with the very last code, or just before or after it.
                    RoundTripCase{"full_at_the_last_code", dwc_test::distinctPairs(16128)},
                    RoundTripCase{"full_one_code_before_the_end", dwc_test::distinctPairs(16129)},
                    RoundTripCase{"full_two_codes_before_the_end", dwc_test::distinctPairs(16130)},
                    RoundTripCase{"text_past_the_freeze", dwc_test::textBytes(400000)},
                    RoundTripCase{"text_then_other_data", textThenOther(300000)},
                    RoundTripCase{"random_fills_table", dwc_test::randomBytes(200000)}),
    dwc_test::CaseName());

// Once the table is full, the choice of strings pays: on text that goes on
// long after the table filled, -B writes clearly fewer codes than greedy.
TEST(BestLzw, WritesFewerCodesOnceTheTableIsFull) {
    Bytes input = dwc_test::textBytes(1000000);
    EXPECT_LT(encodeBest(input, Growth::greedy).size(), encode(input).size() * 97 / 100);
}

TEST(BestLzw, ForgetsTheLastStreamWhenBegunAgain) {
    Bytes text = dwc_test::textBytes(200000);
    archive::dwc::LookaheadLzwEncoder lookahead;
    archive::dwc::LzwEncoder fewest(archive::dwc::LzwEncoder::WhenFull::fewestCodes);
    for (Growth growth : {Growth::greedy, Growth::lookahead}) {
        SCOPED_TRACE(growth == Growth::greedy ? "greedy while growing" : "lookahead while growing");
        for (const Bytes& before : {dwc_test::randomBytes(100000), dwc_test::textBytes(300000)}) {
            MemorySink first, second;
            auto twice = [&](auto& encoder) {
                encoder.begin(first);
                encoder.write(before);
                encoder.finish();
                encoder.begin(second);
                encoder.write(text);
                encoder.finish();
            };
            if (growth == Growth::greedy)
                twice(fewest);
            else
                twice(lookahead);
            EXPECT_TRUE(second.bytes() == encodeBest(text, growth));
        }
    }
}

TEST(LzwCompression, ShrinksTextAndRunsAndGrowsRandomData) {
    EXPECT_LT(encode(dwc_test::textBytes(100000)).size(), 50000u);
    EXPECT_LT(encode(Bytes(100000, 'x')).size(), 1000u);
    EXPECT_GT(encode(dwc_test::randomBytes(100000)).size(), 130000u);
}

TEST(LzwDecoder, CutsTheLastStringAtTheExpectedSize) {
    Bytes compressed = encode(dwc_test::bytesOf("abab"));
    EXPECT_EQ(decode(compressed, 3), dwc_test::bytesOf("aba"));
    EXPECT_EQ(decode(compressed, 0), Bytes{});
}

struct DamagedStream {
    const char* name;
    Bytes stream;
    std::uint64_t size;
    const char* message;
};

Bytes packed(std::initializer_list<std::uint32_t> codes, std::uint32_t controlValue = 0, std::size_t literalsFirst = 0) {
    ReferencePacker packer;
    packer.setControlValue(controlValue);
    Bytes literals = dwc_test::distinctPairs(literalsFirst);
    for (std::uint8_t byte : literals) packer.code(byte);
    for (std::uint32_t code : codes) packer.code(code);
    return packer.finish();
}

class LzwDamagedStream : public testing::TestWithParam<DamagedStream> {};

TEST_P(LzwDamagedStream, IsRefusedWithAClearMessage) {
    const DamagedStream& c = GetParam();
    try {
        decode(c.stream, c.size);
        FAIL() << "decoded without complaint";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LzwDamagedStream,
    testing::Values(DamagedStream{"first_code_not_literal", packed({256}), 2, "first code 256 is no literal"},
                    DamagedStream{"code_beyond_the_next_entry", packed({97, 257}), 3, "bad LZW code 257"},
                    DamagedStream{"nonzero_control_field", packed({65}, 5, 256), 257, "unsupported LZW control code 5"},
                    DamagedStream{"ends_early", packed({97, 98}), 10, "ends early (2 of 10 bytes)"},
                    DamagedStream{"empty_but_size_expected", {}, 1, "ends early (0 of 1 bytes)"}),
    dwc_test::CaseName());

}  // namespace
