#pragma once
// Lays LZW codes out as a DWC stream does (lzw_schedule.h): most significant
// bit first, each code as wide as the schedule says, a 3-bit control field of
// zeros before the 257th code and every 512th after it, zero bits to the end
// of the last byte. Every code stores its whole bytes at once, with no branch
// on how many bits are waiting, and a bounded buffer goes to the sink.
//
// An encoder's inner loop takes the writer's moving parts out as a Run, a
// small value it keeps in locals (so in registers) while it works through a
// piece of input, and hands it back at the end of the piece.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "archive/common/byte_stream.h"
#include "archive/dwc/lzw_schedule.h"

namespace archive::dwc {

// How far an encoder's stream has got while its table grows: the codes
// written, and the input bytes they stand for.
struct StreamProgress {
    std::uint64_t codes = 0;
    std::uint64_t bytes = 0;
};

class CodeWriter {
public:
    // Where the stream stands: the bits not yet in whole bytes, the bytes
    // waiting in the buffer, and the count of codes to the next control field.
    class Run {
    public:
        void put(std::uint32_t code) {
            if (--untilControl_ == 0) [[unlikely]]
                controlField();
            ++codes_;
            bits_ = (bits_ << width_) | code;
            pending_ += width_;
            // The pending bits, most significant first, as the next 8 bytes; only
            // the whole ones count (the rest is stored again with the next code).
            std::uint64_t word = byteSwap(bits_ << (64 - pending_));
            std::memcpy(buffer_ + used_, &word, sizeof word);
            used_ += pending_ >> 3;
            pending_ &= 7;
        }
        // True when the buffer should go to the sink (CodeWriter::flush) before the next code.
        bool bufferFull() const { return used_ >= kFlushAt; }

    private:
        friend class CodeWriter;
        static std::uint64_t byteSwap(std::uint64_t value) {
            static_assert(std::endian::native == std::endian::little, "codes are stored as little-endian words, byte-swapped");
            return __builtin_bswap64(value);
        }
        // Every width change falls on a control field, so the width is worked out here only.
        void controlField() {
            bits_ <<= lzw::kControlFieldBits;
            pending_ += lzw::kControlFieldBits;
            width_ = lzw::codeWidth(codes_ + 1);
            untilControl_ = lzw::kControlPeriod;
        }

        std::uint8_t* buffer_ = nullptr;
        std::uint64_t bits_ = 0;            // the low `pending_` bits are not yet in whole bytes
        std::uint64_t pending_ = 0;
        std::uint64_t used_ = 0;
        std::uint64_t codes_ = 0;
        std::uint64_t width_ = lzw::kMinWidth;
        std::uint64_t untilControl_ = 0;   // codes until the next control field, counting the one it precedes
    };

    CodeWriter() : buffer_(new std::uint8_t[kFlushAt + kSlack]) {}

    // Starts a stream into `out`.
    void begin(ByteSink& out) {
        out_ = &out;
        run_ = Run();
        run_.buffer_ = buffer_.get();
        run_.untilControl_ = lzw::kFirstControlAfter + 1;
    }

    // The stream's state, for a loop to work on; hand it back with resume().
    Run run() const { return run_; }
    void resume(const Run& run) { run_ = run; }

    // Hands the buffered whole bytes to the sink.
    void flush(Run& run) {
        if (run.used_ > 0) out_->write({buffer_.get(), run.used_});
        run.used_ = 0;
    }

    void put(std::uint32_t code) {
        run_.put(code);
        if (run_.bufferFull()) flush(run_);
    }

    // Codes written since begin().
    std::uint64_t codes() const { return run_.codes_; }

    // Pads the last byte with zeros and hands everything to the sink.
    void finish() {
        if (run_.pending_ > 0) buffer_[run_.used_++] = static_cast<std::uint8_t>(run_.bits_ << (8 - run_.pending_));
        run_.pending_ = 0;
        flush(run_);
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    static constexpr std::size_t kSlack = 8;   // room for the 8-byte store past kFlushAt

    ByteSink* out_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
    Run run_;
};

}  // namespace archive::dwc
