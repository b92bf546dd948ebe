#include "tools/dwc/file_io.h"

#include "tools/common/file_error.h"

namespace tools::dwc {

namespace {

constexpr std::size_t kReadBuffer = 1 << 16;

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
    sink_.flush();
    checkFileCall(file_.truncate(position), file_, label_ + ": truncate");
    checkFileCall(file_.seek(position), file_, label_ + ": seek");
    position_ = position;
}

FileMemberInput::FileMemberInput(dos::File& file, std::string label) : file_(file), label_(std::move(label)), size_(sizeOf(file, label_)) {}

archive::ByteSource& FileMemberInput::restart() {
    checkFileCall(file_.seek(0), file_, label_ + ": seek");
    return source_.emplace(file_, kReadBuffer, label_);
}

}  // namespace tools::dwc
