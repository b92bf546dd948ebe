// The LSB-first bit reader gives the same bits at the same positions however
// its source hands the bytes out and however small its buffer is: the 8-byte
// refill moves the last bytes of a filling to the front and reads after them,
// which is where a lost or doubled byte would show.

#include <gtest/gtest.h>

#include <algorithm>

#include "archive/arc/byte_input.h"
#include "archive/arc/support/sample_data.h"

namespace {

using arc_test::Bytes;

// Hands out at most `piece` bytes per read.
class DribblingSource : public archive::ByteSource {
public:
    DribblingSource(const Bytes& bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    std::size_t read(std::span<std::uint8_t> buffer) override {
        std::size_t count = std::min({buffer.size(), piece_, bytes_.size() - position_});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
        position_ += count;
        return count;
    }

private:
    const Bytes& bytes_;
    std::size_t piece_;
    std::size_t position_ = 0;
};

// Bit `index` of the stream, least significant bit of each byte first.
std::uint32_t bitAt(const Bytes& bytes, std::uint64_t index) { return (bytes[index / 8] >> (index % 8)) & 1u; }

TEST(LsbBitReader, SameBitsWhateverTheSourceAndBufferSizes) {
    Bytes data = arc_test::makeSample(arc_test::SampleKind::random, 3001, 9);
    const std::uint64_t totalBits = data.size() * 8;
    struct Case {
        std::size_t piece;   // bytes the source hands out per read
        std::size_t buffer;  // the reader's buffer
    };
    const Case cases[] = {{1, 8}, {3, 8}, {7, 8}, {8, 8}, {9, 16}, {1, 9}, {5, 13}, {1000, 64}, {1 << 16, 1 << 16}, {13, 1 << 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pieces of " + std::to_string(c.piece) + ", buffer of " + std::to_string(c.buffer));
        DribblingSource source(data, c.piece);
        Bytes buffer(c.buffer);
        archive::arc::LsbBitReader bits(source, buffer);
        std::uint64_t position = 0;
        // Widths 1 to 32 in turn, and now and then a look at 56 bits ahead.
        for (unsigned step = 0;; ++step) {
            unsigned width = 1 + step % 32;
            if (step % 7 == 0) {
                unsigned wanted = 56;
                auto expected = static_cast<unsigned>(std::min<std::uint64_t>(wanted, totalBits - position));
                ASSERT_GE(bits.fill(wanted), expected) << "at bit " << position;
            }
            std::uint32_t value = 0;
            if (position + width > totalBits) {
                EXPECT_FALSE(bits.read(width, value)) << "at bit " << position;
                EXPECT_EQ(bits.buffered(), totalBits - position);
                break;
            }
            ASSERT_TRUE(bits.read(width, value)) << "at bit " << position;
            std::uint32_t expected = 0;
            for (unsigned i = 0; i < width; ++i) expected |= bitAt(data, position + i) << i;
            ASSERT_EQ(value, expected) << "at bit " << position << ", width " << width;
            position += width;
            ASSERT_EQ(bits.position(), position);
        }
    }
}

}  // namespace
