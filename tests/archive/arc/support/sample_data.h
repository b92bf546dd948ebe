#pragma once
// Deterministic inputs for fixtures and round trips, each shaped to make an
// archiver pick a particular method or to reach a particular decoder case.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/arc/support/encoders.h"

namespace arc_test {

enum class SampleKind {
    text,     // words: LZW territory
    random,   // incompressible: stored
    skewed,   // a few byte values much more common, no repeats: squeezed
    runs,     // random stretches between long runs: packed
    escapes,  // many 0x90 bytes, alone and in runs
    phases,   // text, then binary, then other text: fills the LZW table and makes arc clear it
};

Bytes makeSample(SampleKind kind, std::size_t size, std::uint64_t seed);

// Every kind, for loops over all of them.
std::vector<SampleKind> allSampleKinds();
std::string sampleKindName(SampleKind kind);

}  // namespace arc_test
