#include "archive/dwc/member_packer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "archive/dwc/stream_helpers.h"

namespace archive::dwc {

namespace {

// Pieces handed to an encoder between two looks at whether to stop.
constexpr std::size_t kPiece = 1 << 16;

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

// Keeps what is written (in a buffer the packer keeps) until it is told
// where it goes; from then on passes everything on there. -B's two ways write
// here until one is chosen.
class HoldingSink : public ByteSink {
public:
    explicit HoldingSink(std::vector<std::uint8_t>& buffer) : held_(buffer) { held_.clear(); }
    void write(std::span<const std::uint8_t> bytes) override {
        if (target_)
            target_->write(bytes);
        else
            held_.insert(held_.end(), bytes.begin(), bytes.end());
    }
    void sendTo(ByteSink& target) {
        target_ = &target;
        if (!held_.empty()) target.write(held_);
        held_.clear();
    }
    std::uint64_t heldSize() const { return held_.size(); }

private:
    std::vector<std::uint8_t>& held_;
    ByteSink* target_ = nullptr;
};

}  // namespace

// One member's bytes, handed out pass after pass from the start. A member
// that fits in the held buffer is read once, in the constructor; a larger
// one is read again from its start for every pass after the first.
class MemberPacker::Reading {
public:
    Reading(MemberInput& input, std::uint8_t* held) : input_(input), held_(held) {
        source_ = &input.restart();
        prefix_ = readFully(*source_, std::span(held_, kHeldLimit + 1));
    }

    bool isHeld() const { return prefix_ <= kHeldLimit; }
    // The size, when known: always for a held member.
    std::optional<std::uint64_t> size() const { return isHeld() ? std::optional<std::uint64_t>(prefix_) : input_.expectedSize(); }
    // What the first pass read (the whole member, when it was not stopped).
    std::uint64_t firstReading() const { return firstReading_; }

    // Hands every byte to `consume` in pieces of at most kPiece bytes, until
    // `stop()` says enough; returns how many it handed over.
    template <class Consume, class Stop>
    std::uint64_t pass(Consume consume, Stop stop) {
        std::uint64_t total = 0;
        auto hand = [&](std::span<const std::uint8_t> bytes) {
            for (std::size_t at = 0; at < bytes.size() && !stop(); at += kPiece) {
                const std::span<const std::uint8_t> piece = bytes.subspan(at, std::min(kPiece, bytes.size() - at));
                consume(piece);
                total += piece.size();
            }
        };
        if (isHeld() || passes_ == 0) {
            hand(std::span(held_, prefix_));
        } else {
            source_ = &input_.restart();
        }
        if (!isHeld()) {
            // The held buffer serves as the reading buffer from here on.
            while (!stop()) {
                const std::size_t count = source_->read(std::span(held_, kHeldLimit));
                if (count == 0) break;
                hand(std::span(held_, count));
            }
        }
        if (passes_++ == 0) firstReading_ = total;
        return total;
    }

private:
    MemberInput& input_;
    std::uint8_t* held_;
    ByteSource* source_ = nullptr;
    std::size_t prefix_ = 0;   // bytes in the held buffer from the first reading
    std::uint64_t firstReading_ = 0;
    unsigned passes_ = 0;
};

struct MemberPacker::Pass {
    PackedMember result;
    bool complete = true;   // false when LZW was given up half way
};

MemberPacker::MemberPacker(Effort effort) : effort_(effort), held_(new std::uint8_t[kHeldLimit + 1]) {
    greedy_ = std::make_unique<LzwEncoder>();
    if (effort == Effort::best) lookahead_ = std::make_unique<LookaheadLzwEncoder>();
}

MemberPacker::~MemberPacker() = default;

PackedMember MemberPacker::pack(ArchiveSink& sink, MemberInput& input, const std::string& name) {
    const std::uint64_t start = sink.position();
    Reading reading(input, held_.get());
    const Pass lzw = effort_ == Effort::best ? packBest(sink, reading) : packGreedily(sink, reading, LzwEncoder::WhenFull::greedy);
    if (lzw.complete && lzw.result.compressedSize <= lzw.result.originalSize && lzw.result.originalSize > 0) {
        if (lzw.result.originalSize != reading.firstReading()) throw FormatError(name + ": changed while being packed");
        return lzw.result;
    }

    sink.truncate(start);
    CountingSink counted(sink);
    const std::uint64_t size = reading.pass([&](std::span<const std::uint8_t> piece) { counted.write(piece); }, [] { return false; });
    const std::uint64_t first = reading.firstReading();
    const bool changed = lzw.complete ? size != first : size < first;
    if (changed) throw FormatError(name + ": changed while being packed");
    return {Method::stored, size, counted.count(), counted.crc()};
}

MemberPacker::Pass MemberPacker::packGreedily(ArchiveSink& sink, Reading& reading, LzwEncoder::WhenFull whenFull) {
    CountingSink counted(sink);
    BudgetSink budget(counted, reading.size());
    greedy_->begin(budget);
    greedy_->setWhenFull(whenFull);
    Pass pass;
    pass.result.method = Method::lzw;
    pass.result.originalSize = reading.pass([&](std::span<const std::uint8_t> piece) { greedy_->write(piece); },
                                            [&] { return budget.exceeded(); });
    if (!budget.exceeded()) greedy_->finish();
    pass.complete = !budget.exceeded();
    pass.result.compressedSize = counted.count();
    pass.result.crc = counted.crc();
    return pass;
}

// -B. Both ways run over the first kDecideAfter bytes, their output held;
// the one with fewer codes per byte there goes on into the sink. When that
// is the lookahead, the default encoder runs on beside it, its codes counted only;
// should it come out smaller, the member is written again the greedy way
// with the fewest codes once full, which is never larger than the default;
// should both outgrow the original, the member is stored, as the default
// would store it.
MemberPacker::Pass MemberPacker::packBest(ArchiveSink& sink, Reading& reading) {
    if (reading.size() && *reading.size() <= kDecideAfter) return packBestSmall(sink, reading);
    const std::uint64_t start = sink.position();
    HoldingSink heldLookahead(holdLookahead_), heldGreedy(holdGreedy_);
    lookahead_->begin(heldLookahead);
    greedy_->begin(heldGreedy);

    CountingSink counted(sink);
    BudgetSink budget(counted, reading.size());
    enum class Way { undecided, lookahead, fewestCodes } way = Way::undecided;
    std::uint64_t fed = 0;
    auto decide = [&] {
        const StreamProgress a = lookahead_->progress(), b = greedy_->progress();
        // Fewer codes per byte; a tie goes to the greedy way.
        if (a.codes * b.bytes < b.codes * a.bytes) {
            way = Way::lookahead;
            heldLookahead.sendTo(budget);
            greedy_->countOnly();
        } else {
            way = Way::fewestCodes;
            greedy_->setWhenFull(LzwEncoder::WhenFull::fewestCodes);
            heldGreedy.sendTo(budget);
        }
    };
    // Once the lookahead outgrows the original, only the default encoder
    // beside it is fed: should it outgrow it too, the default would store
    // the member, and so does -B.
    auto feed = [&](std::span<const std::uint8_t> piece) {
        if (way != Way::fewestCodes && !budget.exceeded()) lookahead_->write(piece);
        greedy_->write(piece);
    };
    auto outgrown = [&] {
        if (!budget.exceeded()) return false;
        if (way != Way::lookahead) return true;
        return reading.size() && greedy_->streamSize() > *reading.size();
    };
    Pass pass;
    pass.result.method = Method::lzw;
    pass.result.originalSize = reading.pass(
        [&](std::span<const std::uint8_t> piece) {
            if (way == Way::undecided) {
                const std::size_t before = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), kDecideAfter - fed));
                feed(piece.first(before));
                fed += before;
                if (fed < kDecideAfter) return;
                decide();
                piece = piece.subspan(before);
            }
            feed(piece);
        },
        outgrown);
    if (way == Way::undecided) decide();   // the size was not known, and the member was short
    if (way == Way::lookahead) {
        if (outgrown()) return {pass.result, false};
        if (!budget.exceeded()) lookahead_->finish();
        greedy_->finish();
        if (budget.exceeded() || greedy_->streamSize() < counted.count()) {
            sink.truncate(start);
            return packGreedily(sink, reading, LzwEncoder::WhenFull::fewestCodes);
        }
    } else {
        // The greedy way is never larger than the default's: when it
        // outgrows the original, so would the default.
        if (!budget.exceeded()) greedy_->finish();
        if (budget.exceeded()) return {pass.result, false};
    }
    pass.result.compressedSize = counted.count();
    pass.result.crc = counted.crc();
    return pass;
}

// A member no longer than kDecideAfter: both ways to the end, the smaller kept
// (the greedy way on a tie; its table never fills, so it is the default's).
MemberPacker::Pass MemberPacker::packBestSmall(ArchiveSink& sink, Reading& reading) {
    HoldingSink heldLookahead(holdLookahead_), heldGreedy(holdGreedy_);
    lookahead_->begin(heldLookahead);
    greedy_->begin(heldGreedy);
    Pass pass;
    pass.result.method = Method::lzw;
    pass.result.originalSize = reading.pass(
        [&](std::span<const std::uint8_t> piece) {
            lookahead_->write(piece);
            greedy_->write(piece);
        },
        [] { return false; });
    lookahead_->finish();
    greedy_->finish();
    HoldingSink& smaller = heldLookahead.heldSize() < heldGreedy.heldSize() ? heldLookahead : heldGreedy;
    if (smaller.heldSize() > pass.result.originalSize) return {pass.result, false};
    CountingSink counted(sink);
    smaller.sendTo(counted);
    pass.result.compressedSize = counted.count();
    pass.result.crc = counted.crc();
    return pass;
}

}  // namespace archive::dwc
