#pragma once
// What a fuzz target asserts: a property that must hold for every input.
// A broken one aborts, which libFuzzer reports as a crash with the input.

#include <cstdlib>

namespace fuzz {

inline void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace fuzz
