#include "archive/dwc/member_packer.h"

#include <array>

#include "archive/dwc/stream_helpers.h"

namespace archive::dwc {

namespace {

constexpr std::size_t kChunkSize = 1 << 16;

// Lets writes through until they would pass a budget, then takes no more and
// says so: LZW output beyond the original's size is never written at all.
class BudgetSink : public ByteSink {
public:
    BudgetSink(ByteSink& inner, std::optional<std::uint64_t> budget) : inner_(inner), budget_(budget) {}
    void write(std::span<const std::uint8_t> bytes) override {
        if (exceeded_ || (budget_ && written_ + bytes.size() > *budget_)) {
            exceeded_ = true;
            return;
        }
        inner_.write(bytes);
        written_ += bytes.size();
    }
    bool exceeded() const { return exceeded_; }

private:
    ByteSink& inner_;
    std::optional<std::uint64_t> budget_;
    std::uint64_t written_ = 0;
    bool exceeded_ = false;
};

}  // namespace

PackedMember MemberPacker::pack(ArchiveSink& sink, MemberInput& input, const std::string& name) {
    std::uint64_t start = sink.position();
    Pass lzw = packLzw(sink, input);
    if (lzw.complete && lzw.result.compressedSize <= lzw.result.originalSize && lzw.result.originalSize > 0) return lzw.result;

    sink.truncate(start);
    PackedMember stored = packStored(sink, input);
    std::uint64_t firstReading = lzw.result.originalSize;
    bool changed = lzw.complete ? stored.originalSize != firstReading : stored.originalSize < firstReading;
    if (changed) throw FormatError(name + ": changed while being packed");
    return stored;
}

MemberPacker::Pass MemberPacker::packLzw(ArchiveSink& sink, MemberInput& input) {
    ByteSource& source = input.restart();
    CountingSink counted(sink);
    BudgetSink budget(counted, input.expectedSize());
    encoder_->begin(budget);
    std::array<std::uint8_t, kChunkSize> chunk;
    Pass pass;
    pass.result.method = Method::lzw;
    while (std::size_t count = source.read(chunk)) {
        encoder_->write(std::span(chunk).first(count));
        pass.result.originalSize += count;
        if (budget.exceeded()) break;
    }
    if (!budget.exceeded()) encoder_->finish();
    pass.complete = !budget.exceeded();
    pass.result.compressedSize = counted.count();
    pass.result.crc = counted.crc();
    return pass;
}

PackedMember MemberPacker::packStored(ArchiveSink& sink, MemberInput& input) {
    CountingSink counted(sink);
    copyAll(input.restart(), counted);
    return {Method::stored, counted.count(), counted.count(), counted.crc()};
}

}  // namespace archive::dwc
