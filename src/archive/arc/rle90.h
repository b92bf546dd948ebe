#pragma once
// RLE90 ("packing"), the run-length stage of methods 3, 4, 6, 7, 8 and 10,
// with SEA ARC's semantics: 90 00 is a literal 0x90 that leaves the repeated
// byte unchanged, X 90 n gives n copies of X in all, 90 01 adds nothing, and a
// repeat before any literal repeats 0x00. The state lasts the whole member, so
// runs may straddle any chunk boundary; start() begins the next member with
// the same buffer.

#include <cstdint>

#include "archive/arc/output_buffer.h"
#include "archive/arc/stage.h"

namespace archive::arc {

class Rle90Expander : public Stage {
public:
    static constexpr std::uint8_t kEscape = 0x90;
    Rle90Expander() : out_(kLongestRun) {}
    explicit Rle90Expander(Stage& next) : Rle90Expander() { start(next); }

    // Expands a new member into `next`: no run carries over from the one before.
    void start(Stage& next) {
        out_.start(next);
        last_ = 0;
        afterEscape_ = false;
    }

    void write(std::span<const std::uint8_t> bytes) override;
    bool complete() const override { return out_.stageComplete(); }
    void finish() override { out_.flush(); }

private:
    static constexpr std::size_t kLongestRun = 256;
    OutputBuffer out_;
    std::uint8_t last_ = 0;
    bool afterEscape_ = false;
};

}  // namespace archive::arc
