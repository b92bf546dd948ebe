// Fuzzes the DWC LZW encoders with arbitrary bytes: the greedy one and both
// ways of -B (the first byte of an input picks one) must each write a stream
// that the decoder turns back into the input, byte for byte; anything else
// aborts.
//
// Small inputs never fill the 14-bit table, so one input in 64 is also
// spread into about 96 KiB of pieces of itself (chosen by a generator seeded
// with it), which fills the table and carries on with it frozen. Only the
// first 4 KiB of an input are used (the seeds are whole archives): the
// encoders' windows are far smaller, and so the fuzzer makes well over a
// thousand runs a second.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "archive/common/byte_stream.h"
#include "archive/dwc/lzw_decoder.h"
#include "archive/dwc/lzw_encoder.h"
#include "archive/dwc/lzw_lookahead_encoder.h"

namespace {

constexpr std::size_t kSpread = 96 * 1024;
constexpr std::size_t kLongestInput = 4 * 1024;
constexpr unsigned kSpreadOneIn = 64;

template <class Encoder>
void roundTrip(Encoder& encoder, std::span<const std::uint8_t> input) {
    archive::MemorySink stream;
    encoder.begin(stream);
    // In uneven pieces, so that the encoders' windows meet input of every length.
    for (std::size_t at = 0, piece = 1; at < input.size(); at += piece, piece = piece * 3 % 8191 + 1)
        encoder.write(input.subspan(at, std::min(piece, input.size() - at)));
    encoder.finish();
    archive::MemorySource compressed(stream.bytes());
    archive::MemorySink decoded;
    archive::dwc::decodeLzw(compressed, decoded, input.size());
    if (decoded.bytes().size() != input.size() || !std::equal(input.begin(), input.end(), decoded.bytes().begin())) std::abort();
}

// One of the three encoders, chosen by `which`: each run pays for one
// encoder's start (its tables), so every encoder still meets every kind of
// input, at three times the runs a second.
void roundTripWith(std::uint8_t which, std::span<const std::uint8_t> input) {
    static archive::dwc::LzwEncoder greedy;
    static archive::dwc::LzwEncoder bestGreedy(archive::dwc::LzwEncoder::WhenFull::fewestCodes);
    static archive::dwc::LookaheadLzwEncoder bestLookahead;
    switch (which % 3) {
        case 0: roundTrip(greedy, input); break;
        case 1: roundTrip(bestGreedy, input); break;
        default: roundTrip(bestLookahead, input); break;
    }
}

std::vector<std::uint8_t> spread(std::span<const std::uint8_t> input) {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::uint8_t byte : input) state = (state ^ byte) * 0x100000001B3ull;
    std::vector<std::uint8_t> out;
    out.reserve(kSpread);
    while (out.size() < kSpread) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        std::size_t from = (state >> 33) % input.size();
        std::size_t length = std::min<std::size_t>(1 + (state >> 20) % 16, input.size() - from);
        out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(from), input.begin() + static_cast<std::ptrdiff_t>(from + length));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte picks the encoder, the second whether the input is spread.
    std::span<const std::uint8_t> input(data + 2, std::min(size - 2, kLongestInput));
    roundTripWith(data[0], input);
    if (!input.empty() && data[1] % kSpreadOneIn == 0) roundTripWith(data[0], spread(input));
    return 0;
}
