#pragma once
// Walks the members of an ARC archive from a byte stream: the header of each
// member is read where the previous member's data ends (never where a decoder
// happened to stop), the sequence ends at the first end marker (what follows
// is ignored) or at a clean end of input (also when only padding or a SAUCE
// record follows the last member), and ARC 6 subdirectories are walked
// as the nested archives they are. A member's data is decoded on request and
// checked against the header's size and CRC; otherwise it is skipped. One
// reader decodes every member with the same decoders and buffers.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/arc/method.h"
#include "archive/arc/member_header.h"
#include "archive/common/byte_stream.h"
#include "archive/common/member_result.h"

namespace archive::arc {

// A fault in the archive's structure, after which no further member can be found.
class ArchiveError : public FormatError {
public:
    enum class Reason { notArc, truncated, damaged };
    ArchiveError(Reason reason, const std::string& message) : FormatError(message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

struct Entry {
    EntryKind kind = EntryKind::file;
    MemberHeader header;
    std::string directory;  // the enclosing ARC 6 subdirectories, "SUB\INNER"; empty at the top
    std::uint64_t offset = 0;  // of the header in the archive
};

class MemberDecoder;

class ArchiveReader {
public:
    static constexpr std::size_t kMaxNesting = 16;
    static constexpr std::size_t kMaxPrefix = 64;  // junk accepted before the first header
    static constexpr std::size_t kMaxTrailer = 1 << 16;  // what may follow the last member when the end marker is missing

    explicit ArchiveReader(ByteSource& archive);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The next entry, or nullopt at the end; skips the data of the previous
    // one unless it was extracted. Throws ArchiveError.
    std::optional<Entry> next();

    // Decodes the data of the entry next() returned into `sink`. Only file
    // entries decode; the others report `unsupported`. A member's data is
    // consumed whatever the result.
    MemberResult extract(ByteSink& sink);

    // Things worth a warning that did not stop the walk: junk before the first
    // header, a missing end marker (and what stands in its place).
    const std::vector<std::string>& notes() const { return notes_; }

private:
    class Input;
    struct Level;

    bool readHeader(Entry& entry);
    void findFirstHeader(std::uint8_t firstByte);
    bool endsInTrailer(std::span<const std::uint8_t> read);
    void leaveLevel();
    void skipPending();
    [[noreturn]] void failShort(const std::string& what) const;
    ByteSource& currentSource();
    MemberDecoder& decoder();

    std::unique_ptr<Input> input_;
    std::unique_ptr<MemberDecoder> decoder_;   // made on the first extract()
    std::vector<std::unique_ptr<Level>> levels_;
    std::unique_ptr<LimitedSource> pending_;  // the current member's data
    std::optional<Entry> current_;
    std::vector<std::string> notes_;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace archive::arc
