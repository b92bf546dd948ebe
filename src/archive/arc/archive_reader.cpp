#include "archive/arc/archive_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "archive/arc/member_decoder.h"

namespace archive::arc {

// The archive's bytes with their offset, and room to put back what the search
// for the first header read ahead.
class ArchiveReader::Input : public ByteSource {
public:
    explicit Input(ByteSource& inner) : inner_(inner) {}
    std::size_t read(std::span<std::uint8_t> buffer) override {
        std::size_t count = 0;
        if (!putBack_.empty()) {
            count = std::min(buffer.size(), putBack_.size());
            std::memcpy(buffer.data(), putBack_.data(), count);
            putBack_.erase(putBack_.begin(), putBack_.begin() + static_cast<std::ptrdiff_t>(count));
        } else {
            count = inner_.read(buffer);
        }
        offset_ += count;
        return count;
    }
    void putBack(std::span<const std::uint8_t> bytes) {
        putBack_.insert(putBack_.begin(), bytes.begin(), bytes.end());
        offset_ -= bytes.size();
    }
    std::uint64_t offset() const { return offset_; }

private:
    ByteSource& inner_;
    std::vector<std::uint8_t> putBack_;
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
        if (started_) throw ArchiveError(ArchiveError::Reason::damaged, "damaged archive: no member header at offset " + std::to_string(offset));
        findFirstHeader(bytes[0]);
        return false;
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
