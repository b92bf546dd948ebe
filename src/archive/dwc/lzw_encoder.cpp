#include "archive/dwc/lzw_encoder.h"

namespace archive::dwc {

void LzwEncoder::begin(ByteSink& out) {
    table_.reset();
    codes_.begin(out);
    current_ = -1;
}

// Every byte costs one table look-up, each waiting for the one before: that
// chain sets the encoder's speed, so the loop keeps the writer's state in
// locals. When a string ends, the next one starts with the byte that ended
// it, and its first step (a two-byte string) does not depend on the chain:
// it is looked up beside every step, so that it is ready the moment a string
// ends. A pair missing only because this very step adds it is merely found
// one step later.
void LzwEncoder::write(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    if (current_ < 0) {
        if (size == 0) return;
        current_ = data[0];
        i = 1;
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
        run.put(current);
        if (run.bufferFull()) codes_.flush(run);
        table_.addNew(current, byte);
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
}

void LzwEncoder::finish() {
    if (current_ >= 0) codes_.put(static_cast<std::uint32_t>(current_));
    current_ = -1;
    codes_.finish();
}

}  // namespace archive::dwc
