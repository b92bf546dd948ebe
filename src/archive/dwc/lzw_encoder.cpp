#include "archive/dwc/lzw_encoder.h"

namespace archive::dwc {

LzwEncoder::LzwEncoder(WhenFull whenFull) : defaultWhenFull_(whenFull), whenFull_(whenFull) { setWhenFull(whenFull); }

void LzwEncoder::begin(ByteSink& out) {
    table_.reset();
    codes_.begin(out);
    whenFull_ = defaultWhenFull_;
    frozen_ = false;
    counting_ = false;
    counted_ = 0;
    current_ = -1;
    fed_ = 0;
}

void LzwEncoder::setWhenFull(WhenFull whenFull) {
    if (frozen_) return;
    whenFull_ = whenFull;
    if (whenFull == WhenFull::fewestCodes && !fewest_) fewest_ = std::make_unique<FrozenParse>();
}

StreamProgress LzwEncoder::progress() const {
    const std::uint64_t pending = current_ < 0 ? 0 : table_.lengthOf(static_cast<std::uint32_t>(current_));
    return {codes(), fed_ - pending};
}

void LzwEncoder::write(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    fed_ += size;
    std::size_t i = 0;
    const bool fewest = whenFull_ == WhenFull::fewestCodes;
    if (!frozen_) {
        i = encode<true>(data, size, i);
        if (i == size) return;
        // The table has just filled; byte i begins the next string.
        frozen_ = true;
        if (fewest) fewest_->start(table_, codes_);
    }
    if (fewest) {
        fewest_->write(bytes.subspan(i));
        return;
    }
    encode<false>(data, size, i);
}

// Every byte costs one table look-up, each waiting for the one before: that
// chain sets the encoder's speed, so the loop keeps the writer's state in
// locals. When a string ends, the next one starts with the byte that ended
// it, and its first step (a two-byte string) does not depend on the chain:
// it is looked up beside every step, so that it is ready the moment a string
// ends. A pair missing only because this very step adds it is merely found
// one step later. While growing, it stops where the table fills (returning
// the position of the byte that begins the next string), else at the end.
template <bool kGrowing, bool kCounting>
std::size_t LzwEncoder::encode(const std::uint8_t* data, std::size_t size, std::size_t i) {
    if (current_ < 0) {
        if (i == size) return i;
        current_ = data[i++];
    }
    auto current = static_cast<std::uint32_t>(current_);
    CodeWriter::Run run = codes_.run();
    while (i < size) {
        const std::uint32_t byte = data[i];
        const std::uint32_t nextPair = i + 1 < size ? table_.pair(byte, data[i + 1]) : 0;
        const std::uint32_t found = table_.find(current, byte);
        if (found != 0) {
            current = found;
            ++i;
            continue;
        }
        if constexpr (kCounting) {
            ++counted_;
        } else {
            run.put(current);
            if (run.bufferFull()) codes_.flush(run);
        }
        if constexpr (kGrowing) {
            table_.addNew(current, byte);
            if (table_.full()) [[unlikely]] {
                codes_.resume(run);
                current_ = -1;
                return i;
            }
        }
        if (nextPair != 0) {
            current = nextPair;
            i += 2;
        } else {
            current = byte;
            ++i;
        }
    }
    codes_.resume(run);
    current_ = static_cast<std::int32_t>(current);
    return i;
}

void LzwEncoder::finish() {
    if (frozen_ && whenFull_ == WhenFull::fewestCodes) {
        fewest_->finish();
    } else if (current_ >= 0) {
        if (counting_)
            ++counted_;
        else
            codes_.put(static_cast<std::uint32_t>(current_));
    }
    current_ = -1;
    if (!counting_) codes_.finish();
}

}  // namespace archive::dwc
