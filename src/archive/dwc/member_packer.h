#pragma once
// Packs one member's bytes into an archive sink by LZW or as they are,
// whichever is smaller (a tie keeps LZW; an empty member is stored).
//
// How it stays within bounded memory and reads little: a member of up to
// kHeldLimit bytes (most of a DOS-era collection) is read once, in large
// blocks, into a buffer the packer keeps, and packed from there, so a second
// pass costs no second reading. A larger member is read as it is packed and
// read again from its start only for a second pass. Either way LZW goes
// straight into the sink while the input is counted; as soon as the output
// would outgrow the original (whose size a held member always tells), it
// stops, cuts the sink back to where the member began and writes the member
// stored. So the sink never holds more of a member than its size.
//
// With Effort::best the member is parsed for fewer codes in one of two ways,
// both with the fewest codes once the table is full: with the lookahead
// while the table grows (lzw_lookahead_encoder.h), or greedily while it
// grows (lzw_encoder.h, WhenFull::fewestCodes). Both run over the first
// kDecideAfter bytes; the one that needs fewer codes per byte there goes on
// (a member no longer than that is packed both ways to the end), and the
// smallest result is kept. The lookahead's result is checked against the
// default encoder's, run beside it, so -B is never larger than the default.
//
// Memory per packer: the held buffer (256 KiB), one string table (448 KiB)
// per encoder, about 230 KiB more for each of -B's two frozen parses, and the output of
// the first kDecideAfter bytes held while -B decides.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    static constexpr std::size_t kHeldLimit = 256 * 1024;
    // Fewer than 16128 bytes, so that no table can have filled by then.
    static constexpr std::size_t kDecideAfter = 16000;

    explicit MemberPacker(Effort effort = Effort::standard);
    ~MemberPacker();
    MemberPacker(const MemberPacker&) = delete;
    MemberPacker& operator=(const MemberPacker&) = delete;

    // Writes the member's data at the sink's position. Throws FormatError
    // (naming `name`) when the input changes size between its readings;
    // source and sink errors pass through.
    PackedMember pack(ArchiveSink& sink, MemberInput& input, const std::string& name);

private:
    class Reading;
    struct Pass;
    Pass packGreedily(ArchiveSink& sink, Reading& reading, LzwEncoder::WhenFull whenFull);
    Pass packBest(ArchiveSink& sink, Reading& reading);
    Pass packBestSmall(ArchiveSink& sink, Reading& reading);

    const Effort effort_;
    std::unique_ptr<std::uint8_t[]> held_;
    std::unique_ptr<LzwEncoder> greedy_;              // the default encoder; with -B also its greedy way
    std::unique_ptr<LookaheadLzwEncoder> lookahead_;  // Effort::best
    std::vector<std::uint8_t> holdLookahead_;         // -B's output while it decides
    std::vector<std::uint8_t> holdGreedy_;
};

}  // namespace archive::dwc
