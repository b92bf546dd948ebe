#pragma once
// RLE90 ("packing"), the run-length stage of methods 3, 4, 6, 7, 8 and 10,
// with SEA ARC's semantics: 90 00 is a literal 0x90 that leaves the repeated
// byte unchanged, X 90 n gives n copies of X in all, 90 01 adds nothing, and a
// repeat before any literal repeats 0x00. The state lasts the whole member, so
// runs may straddle any chunk boundary. One expander serves one member.

#include <cstdint>
#include <memory>

#include "archive/arc/output_buffer.h"
#include "archive/arc/stage.h"

namespace archive::arc {

class Rle90Expander : public Stage {
public:
    static constexpr std::uint8_t kEscape = 0x90;
    static constexpr std::size_t kLongestRun = 256;

    // Expands into `next` through `storage` (made with kLongestRun), which the
    // caller keeps from member to member.
    Rle90Expander(Stage& next, const OutputStorage& storage) : out_(next, storage) {}
    // The same with storage of its own.
    explicit Rle90Expander(Stage& next) : own_(std::make_unique<OutputStorage>(kLongestRun)), out_(next, *own_) {}

    void write(std::span<const std::uint8_t> bytes) override;
    bool complete() const override { return out_.stageComplete(); }
    void finish() override { out_.flush(); }

private:
    std::unique_ptr<OutputStorage> own_;
    OutputBuffer out_;
    std::uint8_t last_ = 0;
    bool afterEscape_ = false;
};

}  // namespace archive::arc
