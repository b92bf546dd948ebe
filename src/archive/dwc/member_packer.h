#pragma once
// Packs one member's bytes into an archive sink by LZW or as they are,
// whichever is smaller (a tie keeps LZW; an empty member is stored).
//
// How it stays within bounded memory: it compresses straight into the sink
// while counting the input; when the LZW output turns out larger than the
// input (or, with the size known beforehand, as soon as it would outgrow it,
// before that part is written), it cuts the sink back to where the member
// began and copies the input again from its start, stored. So nothing holds
// a whole member, only members that do not shrink are read twice, and with
// the size known the sink never holds more of a member than its size.
//
// With Effort::best the member is parsed for fewer codes (lzw_best_encoder.h)
// twice in one reading: with the lookahead while the table grows, written
// into the sink, and with the greedy parse there, only counted. When the
// counted one is smaller, the sink is cut back and the member read and
// packed again that way.

#include <cstdint>
#include <memory>

#include "archive/dwc/archive_sink.h"
#include "archive/dwc/dwc_layout.h"
#include "archive/dwc/lzw_encoder.h"
#include "archive/dwc/lzw_lookahead_encoder.h"
#include "archive/dwc/member_input.h"

namespace archive::dwc {

enum class Effort { standard, best };

struct PackedMember {
    Method method = Method::stored;
    std::uint64_t originalSize = 0;
    std::uint64_t compressedSize = 0;
    std::uint16_t crc = 0;             // of the compressed bytes
};

class MemberPacker {
public:
    explicit MemberPacker(Effort effort = Effort::standard);
    ~MemberPacker();

    // Writes the member's data at the sink's position. Throws FormatError
    // (naming `name`) when the input changes size between its readings;
    // source and sink errors pass through.
    PackedMember pack(ArchiveSink& sink, MemberInput& input, const std::string& name);

private:
    struct Pass {
        PackedMember result;
        bool complete = true;          // false when LZW was given up half way
    };
    Pass packLzw(ArchiveSink& sink, MemberInput& input);
    Pass packBest(ArchiveSink& sink, MemberInput& input, std::uint64_t start, const std::string& name);
    static PackedMember packStored(ArchiveSink& sink, MemberInput& input);

    Effort effort_;
    std::unique_ptr<LzwEncoder> encoder_;          // large, and reused from member to member
    std::unique_ptr<LookaheadLzwEncoder> written_;      // Effort::best: the pass written into the sink
    std::unique_ptr<LzwEncoder> counted_;          // and the pass only counted
};

}  // namespace archive::dwc
