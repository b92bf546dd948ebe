#include "archive/dwc/lzw_encoder.h"

#include <algorithm>

#include "archive/dwc/lzw_schedule.h"

namespace archive::dwc {

namespace {

// Twice as many slots as strings keeps probe chains short, and the table
// (256 KiB, key and code in one word) stays in the processor's cache: every
// input byte costs one lookup, which sets the encoder's speed.
constexpr unsigned kHashBits = 15;
constexpr std::uint32_t kHashMask = (1u << kHashBits) - 1;
constexpr std::uint32_t kInHashTable = 0x80000000u;   // placeOf_ flag: a slot, not a pair
constexpr std::size_t kOutputBufferSize = 1 << 16;

std::uint32_t hashOf(std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kHashBits); }

}  // namespace

LzwEncoder::LzwEncoder()
    : pairs_(1 << 16, 0),
      slots_(std::size_t{1} << kHashBits, 0),
      placeOf_(lzw::kTableSize - lzw::kFirstFreeCode),
      nextFree_(lzw::kFirstFreeCode),
      width_(lzw::kMinWidth),
      buffer_(kOutputBufferSize + 8) {}

void LzwEncoder::begin(ByteSink& out) {
    forgetStrings();
    out_ = &out;
    current_ = -1;
    codesWritten_ = 0;
    width_ = lzw::kMinWidth;
    bitBuffer_ = 0;
    bitCount_ = 0;
    used_ = 0;
}

void LzwEncoder::forgetStrings() {
    for (std::uint32_t code = lzw::kFirstFreeCode; code < nextFree_; ++code) {
        std::uint32_t place = placeOf_[code - lzw::kFirstFreeCode];
        if (place & kInHashTable)
            slots_[place & ~kInHashTable] = 0;
        else
            pairs_[place] = 0;
    }
    nextFree_ = lzw::kFirstFreeCode;
}

void LzwEncoder::write(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    if (current_ < 0) {
        if (bytes.empty()) return;
        current_ = bytes[0];
        i = 1;
    }
    auto current = static_cast<std::uint32_t>(current_);
    std::uint16_t* pairs = pairs_.data();
    std::uint64_t* slots = slots_.data();
    for (; i < bytes.size(); ++i) {
        std::uint32_t key = (current << 8) | bytes[i];
        if (current < lzw::kFirstFreeCode) {
            // Two-byte strings have a place of their own, no search needed.
            if (std::uint16_t code = pairs[key]) {
                current = code;
                continue;
            }
            emit(current);
            if (nextFree_ < lzw::kTableSize) {
                placeOf_[nextFree_ - lzw::kFirstFreeCode] = key;
                pairs[key] = static_cast<std::uint16_t>(nextFree_++);
            }
        } else {
            std::uint32_t slot = hashOf(key);
            std::uint64_t wanted = std::uint64_t{key + 1} << 16;
            std::uint64_t entry;
            while ((entry = slots[slot]) != 0 && (entry & ~std::uint64_t{0xFFFF}) != wanted) slot = (slot + 1) & kHashMask;
            if (entry != 0) {
                current = static_cast<std::uint32_t>(entry & 0xFFFF);
                continue;
            }
            emit(current);
            if (nextFree_ < lzw::kTableSize) {
                placeOf_[nextFree_ - lzw::kFirstFreeCode] = slot | kInHashTable;
                slots[slot] = wanted | nextFree_++;
            }
        }
        current = bytes[i];
    }
    current_ = static_cast<std::int32_t>(current);
}

void LzwEncoder::finish() {
    if (current_ >= 0) emit(static_cast<std::uint32_t>(current_));
    current_ = -1;
    // The bits left over, padded with zeros to whole bytes.
    while (bitCount_ > 0) {
        unsigned take = std::min(bitCount_, 8u);
        bitCount_ -= take;
        buffer_[used_++] = static_cast<std::uint8_t>(((bitBuffer_ >> bitCount_) & ((1u << take) - 1)) << (8 - take));
    }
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
    // Whole 32-bit words go out at once; the buffer always has room for one.
    if (bitCount_ >= 32) {
        bitCount_ -= 32;
        auto word = static_cast<std::uint32_t>(bitBuffer_ >> bitCount_);
        std::uint8_t* at = buffer_.data() + used_;
        at[0] = static_cast<std::uint8_t>(word >> 24);
        at[1] = static_cast<std::uint8_t>(word >> 16);
        at[2] = static_cast<std::uint8_t>(word >> 8);
        at[3] = static_cast<std::uint8_t>(word);
        used_ += 4;
        if (used_ >= kOutputBufferSize) flushBuffer();
    }
}

void LzwEncoder::flushBuffer() {
    if (used_ == 0) return;
    out_->write(std::span(buffer_).first(used_));
    used_ = 0;
}

}  // namespace archive::dwc
