// Methods 1 and 2 (and 3 before its RLE90 stage): the data is the file.

#include "archive/arc/decoder.h"

namespace archive::arc {

namespace {

// Chunks as large as the file streams' buffers, so that those pass them
// straight through instead of copying.
constexpr std::size_t kChunk = 1 << 18;

class StoredDecoder : public Decoder {
public:
    void decode(ByteSource& compressed, Stage& out) override {
        while (!out.complete()) {
            std::size_t count = compressed.read({buffer_.get(), kChunk});
            if (count == 0) break;
            out.write({buffer_.get(), count});
        }
    }

private:
    std::unique_ptr<std::uint8_t[]> buffer_{new std::uint8_t[kChunk]};  // not zero-filled: only read bytes go on
};

}  // namespace

std::unique_ptr<Decoder> makeStoredDecoder() { return std::make_unique<StoredDecoder>(); }

}  // namespace archive::arc
