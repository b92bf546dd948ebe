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

// Counts what is written and keeps none of it.
class SizeSink : public ByteSink {
public:
    void write(std::span<const std::uint8_t> bytes) override { size_ += bytes.size(); }
    std::uint64_t size() const { return size_; }

private:
    std::uint64_t size_ = 0;
};

// One LZW pass over the input into `sink`, given up once the output would
// outgrow a known original size.
template <class Encoder>
std::pair<PackedMember, bool> lzwPass(ArchiveSink& sink, MemberInput& input, Encoder& encoder) {
    ByteSource& source = input.restart();
    CountingSink counted(sink);
    BudgetSink budget(counted, input.expectedSize());
    encoder.begin(budget);
    std::array<std::uint8_t, kChunkSize> chunk;
    PackedMember result;
    result.method = Method::lzw;
    while (std::size_t count = source.read(chunk)) {
        encoder.write(std::span(chunk).first(count));
        result.originalSize += count;
        if (budget.exceeded()) break;
    }
    if (!budget.exceeded()) encoder.finish();
    result.compressedSize = counted.count();
    result.crc = counted.crc();
    return {result, !budget.exceeded()};
}

}  // namespace

MemberPacker::MemberPacker(Effort effort) : effort_(effort) {
    if (effort == Effort::standard) {
        encoder_ = std::make_unique<LzwEncoder>();
    } else {
        written_ = std::make_unique<LookaheadLzwEncoder>();
        counted_ = std::make_unique<LzwEncoder>(LzwEncoder::WhenFull::fewestCodes);
    }
}

MemberPacker::~MemberPacker() = default;

PackedMember MemberPacker::pack(ArchiveSink& sink, MemberInput& input, const std::string& name) {
    std::uint64_t start = sink.position();
    Pass lzw = effort_ == Effort::best ? packBest(sink, input, start, name) : packLzw(sink, input);
    if (lzw.complete && lzw.result.compressedSize <= lzw.result.originalSize && lzw.result.originalSize > 0) return lzw.result;

    sink.truncate(start);
    PackedMember stored = packStored(sink, input);
    std::uint64_t firstReading = lzw.result.originalSize;
    bool changed = lzw.complete ? stored.originalSize != firstReading : stored.originalSize < firstReading;
    if (changed) throw FormatError(name + ": changed while being packed");
    return stored;
}

MemberPacker::Pass MemberPacker::packLzw(ArchiveSink& sink, MemberInput& input) {
    auto [result, complete] = lzwPass(sink, input, *encoder_);
    return {result, complete};
}

MemberPacker::Pass MemberPacker::packBest(ArchiveSink& sink, MemberInput& input, std::uint64_t start, const std::string& name) {
    ByteSource& source = input.restart();
    CountingSink counted(sink);
    std::optional<std::uint64_t> budget = input.expectedSize();
    BudgetSink written(counted, budget);
    SizeSink other;
    written_->begin(written);
    counted_->begin(other);
    std::array<std::uint8_t, kChunkSize> chunk;
    Pass pass;
    pass.result.method = Method::lzw;
    while (std::size_t count = source.read(chunk)) {
        if (!written.exceeded()) written_->write(std::span(chunk).first(count));
        counted_->write(std::span(chunk).first(count));
        pass.result.originalSize += count;
        if (written.exceeded() && budget && other.size() > *budget) break;   // neither can beat storing
    }
    if (!written.exceeded()) written_->finish();
    bool otherComplete = !(written.exceeded() && budget && other.size() > *budget);
    if (otherComplete) counted_->finish();
    pass.complete = !written.exceeded();
    pass.result.compressedSize = counted.count();
    pass.result.crc = counted.crc();

    bool otherSmaller = otherComplete && other.size() <= pass.result.originalSize && (!pass.complete || other.size() < pass.result.compressedSize);
    if (!otherSmaller) return pass;
    sink.truncate(start);
    auto [again, complete] = lzwPass(sink, input, *counted_);
    if (again.originalSize != pass.result.originalSize) throw FormatError(name + ": changed while being packed");
    return {again, complete};
}

PackedMember MemberPacker::packStored(ArchiveSink& sink, MemberInput& input) {
    CountingSink counted(sink);
    copyAll(input.restart(), counted);
    return {Method::stored, counted.count(), counted.count(), counted.crc()};
}

}  // namespace archive::dwc
