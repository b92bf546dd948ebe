#include "archive/arc/archive_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "archive/arc/member_decoder.h"

namespace archive::arc {

// The archive's bytes with their offset, and room to put back what the search
// for the first header read ahead.
class ArchiveReader::Input : public ByteSource {
public:
    explicit Input(ByteSource& inner) : inner_(inner) {}
    std::size_t read(std::span<std::uint8_t> buffer) override {
        std::size_t count = 0;
        if (putBackAt_ < putBack_.size()) {
            count = std::min(buffer.size(), putBack_.size() - putBackAt_);
            std::memcpy(buffer.data(), putBack_.data() + putBackAt_, count);
            putBackAt_ += count;
        } else {
            count = inner_.read(buffer);
        }
        offset_ += count;
        return count;
    }
    void putBack(std::span<const std::uint8_t> bytes) {
        putBack_.erase(putBack_.begin(), putBack_.begin() + static_cast<std::ptrdiff_t>(putBackAt_));
        putBack_.insert(putBack_.begin(), bytes.begin(), bytes.end());
        putBackAt_ = 0;
        offset_ -= bytes.size();
    }
    std::uint64_t offset() const { return offset_; }

private:
    ByteSource& inner_;
    std::vector<std::uint8_t> putBack_;  // read again before the inner source, from putBackAt_
    std::size_t putBackAt_ = 0;
    std::uint64_t offset_ = 0;
};

// An ARC 6 subdirectory being walked: its data is the nested archive.
struct ArchiveReader::Level {
    LimitedSource data;
    std::string path;
    Level(ByteSource& outer, std::uint32_t size, std::string directory) : data(outer, size), path(std::move(directory)) {}
};

namespace {

void drain(ByteSource& source) {
    std::array<std::uint8_t, 1 << 14> buffer;
    while (source.read(buffer) > 0) {
    }
}

// A header that the search for the first one accepts after junk: a method of
// a file, an ARC 6 item or directory, and a printable name with its NUL.
bool plausibleHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 + headerFieldsSize(bytes[1]) || bytes[0] != kMarker) return false;
    EntryKind kind = kindOfMethod(bytes[1]);
    if (kind == EntryKind::unknown || kind == EntryKind::spark) return false;
    auto name = bytes.subspan(2, kNameFieldSize);
    auto nul = std::find(name.begin(), name.end(), 0);
    return nul != name.begin() && nul != name.end() && std::all_of(name.begin(), nul, [](std::uint8_t c) { return c >= 0x20; });
}

// What the rest of a file is, from a header position on, when it is what
// files put after their last member with the end marker missing (a writer
// that left it out, a transfer that lost it): padding to a block, Ctrl-Z or
// NUL bytes as XMODEM or CP/M wrote them, or a SAUCE record (its comment
// block first, if any) that BBS software appended after a Ctrl-Z.
std::optional<std::string> trailerOf(std::span<const std::uint8_t> rest) {
    const auto all = [&](std::uint8_t byte) { return std::all_of(rest.begin(), rest.end(), [byte](std::uint8_t b) { return b == byte; }); };
    if (all(kMarker)) return std::to_string(rest.size()) + " bytes of Ctrl-Z padding";
    if (all(0)) return std::to_string(rest.size()) + " bytes of NUL padding";
    constexpr std::size_t kSauceRecord = 128;
    const auto startsWith = [](std::span<const std::uint8_t> bytes, std::string_view text) {
        return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
    };
    if (rest.size() > kSauceRecord && rest[0] == kMarker && startsWith(rest.last(kSauceRecord), "SAUCE00") &&
        (rest.size() == kSauceRecord + 1 || startsWith(rest.subspan(1), "COMNT")))
        return "a SAUCE record";
    return std::nullopt;
}

}  // namespace

ArchiveReader::ArchiveReader(ByteSource& archive) : input_(std::make_unique<Input>(archive)) {}
ArchiveReader::~ArchiveReader() = default;

ByteSource& ArchiveReader::currentSource() {
    if (levels_.empty()) return *input_;
    return levels_.back()->data;
}

std::optional<Entry> ArchiveReader::next() {
    skipPending();
    current_.reset();
    while (!finished_) {
        Entry entry;
        if (!readHeader(entry)) continue;
        if (entry.kind == EntryKind::directory) {
            if (levels_.size() >= kMaxNesting) throw ArchiveError(ArchiveError::Reason::damaged, "subdirectories nested too deep");
            std::string path = entry.directory.empty() ? entry.header.name : entry.directory + "\\" + entry.header.name;
            levels_.push_back(std::make_unique<Level>(currentSource(), entry.header.compressedSize, path));
        } else {
            pending_ = std::make_unique<LimitedSource>(currentSource(), entry.header.compressedSize);
        }
        current_ = entry;
        return entry;
    }
    return std::nullopt;
}

// Reads one header into `entry`; false when it read an end instead (of the
// archive, which sets finished_, or of a subdirectory).
bool ArchiveReader::readHeader(Entry& entry) {
    ByteSource& source = currentSource();
    std::uint64_t offset = input_->offset();
    std::array<std::uint8_t, 2 + 39> bytes{};
    std::size_t got = readFully(source, std::span(bytes).first(1));
    if (got == 0) {
        if (!levels_.empty()) {
            leaveLevel();
            return false;
        }
        if (!started_) throw ArchiveError(ArchiveError::Reason::notArc, "not an ARC archive (empty file)");
        notes_.push_back("the archive has no end marker");
        finished_ = true;
        return false;
    }
    if (bytes[0] != kMarker) {
        if (!started_) {
            findFirstHeader(bytes[0]);
            return false;
        }
        if (endsInTrailer(std::span(bytes).first(1))) return false;
        throw ArchiveError(ArchiveError::Reason::damaged, "damaged archive: no member header at offset " + std::to_string(offset));
    }
    started_ = true;
    if (readFully(source, std::span(bytes).subspan(1, 1)) != 1) failShort("the archive ends inside a member header");
    std::uint8_t method = bytes[1];
    if (endsSequence(method)) {
        if (levels_.empty()) {
            finished_ = true;
        } else {
            leaveLevel();
        }
        return false;
    }
    // A second Ctrl-Z, or a method nobody wrote: perhaps no member but what follows a lost end marker.
    if ((method == kMarker || kindOfMethod(method) == EntryKind::unknown) && endsInTrailer(std::span(bytes).first(2))) return false;
    std::size_t fieldsSize = headerFieldsSize(method);
    if (readFully(source, std::span(bytes).subspan(2, fieldsSize)) != fieldsSize) failShort("the archive ends inside a member header");
    entry.header = parseHeaderFields(method, std::span(bytes).subspan(2, fieldsSize));
    entry.kind = kindOfMethod(method);
    entry.directory = levels_.empty() ? std::string() : levels_.back()->path;
    entry.offset = offset;
    return true;
}

// The first byte is no header: accept a short prefix (the loader of a
// self-extracting archive) before a plausible header, else this is no archive.
void ArchiveReader::findFirstHeader(std::uint8_t firstByte) {
    std::vector<std::uint8_t> window(1 + kMaxPrefix + 2 + headerFieldsSize(0));
    window[0] = firstByte;
    std::size_t size = 1 + readFully(*input_, std::span(window).subspan(1));
    window.resize(size);
    for (std::size_t skip = 1; skip <= kMaxPrefix && skip < size; ++skip) {
        if (plausibleHeader(std::span(window).subspan(skip))) {
            input_->putBack(std::span(window).subspan(skip));
            notes_.push_back(std::to_string(skip) + " bytes before the first member skipped");
            started_ = true;
            return;
        }
    }
    throw ArchiveError(ArchiveError::Reason::notArc, "not an ARC archive");
}

// At a header position, after the bytes `read` there: when they and the
// rest of the file are a trailer (trailerOf), ends the archive with a note;
// otherwise puts back what it read ahead. Only at the top level, where the
// file's end is the archive's.
bool ArchiveReader::endsInTrailer(std::span<const std::uint8_t> read) {
    if (!levels_.empty()) return false;
    std::vector<std::uint8_t> rest(read.begin(), read.end());
    rest.resize(read.size() + kMaxTrailer + 1);
    rest.resize(read.size() + readFully(*input_, std::span(rest).subspan(read.size())));
    if (rest.size() <= kMaxTrailer) {
        if (const std::optional<std::string> trailer = trailerOf(rest)) {
            notes_.push_back("the archive has no end marker; " + *trailer + " after the last member ignored");
            finished_ = true;
            return true;
        }
    }
    input_->putBack(std::span(rest).subspan(read.size()));
    return false;
}

// Ends the innermost subdirectory; what its data holds after the nested end
// marker is skipped.
void ArchiveReader::leaveLevel() {
    Level& level = *levels_.back();
    drain(level.data);
    if (level.data.remaining() > 0) failShort("the archive ends inside subdirectory " + level.path);
    levels_.pop_back();
}

void ArchiveReader::skipPending() {
    if (!pending_) return;
    drain(*pending_);
    bool truncated = pending_->remaining() > 0;
    pending_.reset();
    if (truncated) failShort("the archive ends inside member data");
}

void ArchiveReader::failShort(const std::string& what) const {
    // A subdirectory's data that ends early is damage; the file ending early is truncation.
    bool fileEnded = levels_.empty() || levels_.back()->data.remaining() > 0;
    throw ArchiveError(fileEnded ? ArchiveError::Reason::truncated : ArchiveError::Reason::damaged, what);
}

MemberDecoder& ArchiveReader::decoder() {
    if (!decoder_) decoder_ = std::make_unique<MemberDecoder>();
    return *decoder_;
}

MemberResult ArchiveReader::extract(ByteSink& sink) {
    if (!current_ || !pending_) return {MemberStatus::unsupported, "no member to extract"};
    MemberResult result = current_->kind == EntryKind::spark
                              ? MemberResult{MemberStatus::unsupported, "Acorn Spark member (method " + std::to_string(current_->header.method) + ") not supported"}
                              : decoder().decode(current_->header, *pending_, sink);
    drain(*pending_);
    bool truncated = pending_->remaining() > 0;
    pending_.reset();
    if (truncated) {
        finished_ = true;
        result.status = MemberStatus::truncated;
        result.message = "the archive ends inside member data";
    }
    return result;
}

}  // namespace archive::arc
