#include "archive/dwc/lzw_encoder.h"

#include "archive/dwc/lzw_schedule.h"

namespace archive::dwc {

namespace {

// Four slots per possible entry keeps probe chains short; the table (384 KiB)
// stays in the processor's cache.
constexpr unsigned kHashBits = 16;
constexpr std::uint32_t kHashMask = (1u << kHashBits) - 1;
constexpr std::size_t kOutputBufferSize = 1 << 16;

std::uint32_t hashOf(std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kHashBits); }

}  // namespace

LzwEncoder::LzwEncoder(ByteSink& out)
    : out_(out), keys_(std::size_t{1} << kHashBits, 0), codes_(std::size_t{1} << kHashBits, 0), nextFree_(lzw::kFirstFreeCode), width_(lzw::kMinWidth) {
    buffer_.reserve(kOutputBufferSize + 8);
}

std::uint32_t LzwEncoder::find(std::uint32_t key) const {
    for (std::uint32_t slot = hashOf(key);; slot = (slot + 1) & kHashMask) {
        std::uint32_t stored = keys_[slot];
        if (stored == key + 1) return codes_[slot];
        if (stored == 0) return kNotFound;
    }
}

void LzwEncoder::insert(std::uint32_t key, std::uint32_t code) {
    std::uint32_t slot = hashOf(key);
    while (keys_[slot] != 0) slot = (slot + 1) & kHashMask;
    keys_[slot] = key + 1;
    codes_[slot] = static_cast<std::uint16_t>(code);
}

void LzwEncoder::write(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    if (current_ < 0) {
        if (bytes.empty()) return;
        current_ = bytes[0];
        i = 1;
    }
    auto current = static_cast<std::uint32_t>(current_);
    for (; i < bytes.size(); ++i) {
        std::uint32_t key = (current << 8) | bytes[i];
        std::uint32_t code = find(key);
        if (code != kNotFound) {
            current = code;
            continue;
        }
        emit(current);
        if (nextFree_ < lzw::kTableSize) insert(key, nextFree_++);
        current = bytes[i];
    }
    current_ = static_cast<std::int32_t>(current);
}

void LzwEncoder::finish() {
    if (current_ >= 0) emit(static_cast<std::uint32_t>(current_));
    current_ = -1;
    if (bitCount_ > 0) putBits(0, 8 - bitCount_ % 8);
    flushBuffer();
}

void LzwEncoder::emit(std::uint32_t code) {
    ++codesWritten_;
    if (lzw::controlFieldBefore(codesWritten_)) {
        putBits(0, lzw::kControlFieldBits);
        width_ = lzw::codeWidth(codesWritten_);
    }
    putBits(code, width_);
}

void LzwEncoder::putBits(std::uint32_t value, unsigned width) {
    bitBuffer_ = (bitBuffer_ << width) | value;
    bitCount_ += width;
    while (bitCount_ >= 8) {
        bitCount_ -= 8;
        buffer_.push_back(static_cast<std::uint8_t>(bitBuffer_ >> bitCount_));
    }
    if (buffer_.size() >= kOutputBufferSize) flushBuffer();
}

void LzwEncoder::flushBuffer() {
    if (buffer_.empty()) return;
    out_.write(buffer_);
    buffer_.clear();
}

}  // namespace archive::dwc
