/*
 * Wraps file calls so that a failure is reported with a label, and keeps a byte count for sinks
 * that can be cut back. SpillSink gathers bytes in a vector until a write would pass its limit,
 * then sends everything through a FileArchiveSink over its scratch file. FileMemberInput builds a
 * fresh source over the same file at each restart.
 */
#include "tools/dwc/file_io.h"

#include "tools/common/file_error.h"

namespace tools::dwc {

namespace {


std::uint64_t sizeOf(const dos::File& file, const std::string& label) {
    auto size = file.size();
    checkFileCall(size.error, file, label);
    return size.value;
}

}  // namespace

void FileArchiveSink::write(std::span<const std::uint8_t> bytes) {
    sink_.write(bytes);
    position_ += bytes.size();
}

void FileArchiveSink::truncate(std::uint64_t position) {
    // Buffered bytes lie before the cut or are cut with it, so they must reach the file first;
    // flushed afterwards they would land behind the cut.
    sink_.flush();
    checkFileCall(file_.truncate(position), file_, label_ + ": truncate");
    checkFileCall(file_.seek(position), file_, label_ + ": seek");
    position_ = position;
}

SpillSink::SpillSink(std::function<dos::File()> makeScratch, std::string label)
    : makeScratch_(std::move(makeScratch)), label_(std::move(label)) {}

void SpillSink::write(std::span<const std::uint8_t> bytes) {
    // Exactly 262,144 bytes still stay in memory; one more spills.
    if (!fileSink_ && bytes_.size() + bytes.size() > kInMemory) spill();
    if (fileSink_)
        fileSink_->write(bytes);
    else
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    position_ += bytes.size();
}

void SpillSink::spill() {
    file_ = makeScratch_();
    fileSink_.emplace(*file_, label_);
    // Bypasses write(), because position_ already counts these bytes.
    fileSink_->write(bytes_);
    bytes_.clear();
    bytes_.shrink_to_fit();
}

void SpillSink::truncate(std::uint64_t position) {
    if (fileSink_)
        fileSink_->truncate(position);
    else
        bytes_.resize(static_cast<std::size_t>(position));
    position_ = position;
}

std::optional<dos::File> SpillSink::takeFile() {
    if (!fileSink_) return std::nullopt;
    fileSink_->flush();
    checkFileCall(file_->seek(0), *file_, label_ + ": seek");
    // The sink refers to *file_, so it must go before the file is moved out.
    fileSink_.reset();
    std::optional<dos::File> file = std::move(file_);
    file_.reset();
    return file;
}

FileMemberInput::FileMemberInput(dos::File& file, std::string label) : file_(file), label_(std::move(label)), size_(sizeOf(file, label_)) {}

archive::ByteSource& FileMemberInput::restart() {
    checkFileCall(file_.seek(0), file_, label_ + ": seek");
    // No buffer of its own: the packer reads in large blocks, straight into its own.
    return source_.emplace(file_, 0, label_);
}

}  // namespace tools::dwc
