#pragma once
// The codec's stream interfaces over host file descriptors that only the DWC
// archiver needs: an archive sink that can cut itself back, and member inputs
// that can be read again from the start (archive/io/file_stream.h has the
// plain ones).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "archive/dwc/archive_sink.h"
#include "archive/dwc/member_input.h"
#include "archive/io/file_stream.h"
#include "tools/common/unique_fd.h"

namespace dwc_tool {

// Writes an archive through a buffer; cutting back flushes and truncates the
// file. Errors name the archive (`label`).
class FileArchiveSink : public archive::dwc::ArchiveSink {
public:
    FileArchiveSink(int fd, std::string label) : fd_(fd), label_(label), sink_(fd, kBufferSize, std::move(label)) {}
    void write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t position() const override { return position_; }
    void truncate(std::uint64_t position) override;
    void flush() { sink_.flush(); }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    int fd_;
    std::string label_;
    archive::FileSink sink_;
    std::uint64_t position_ = 0;
};

// A member read from an open file; restart() seeks back to its start. Read
// errors name the file (`label`).
class FileMemberInput : public archive::dwc::MemberInput {
public:
    FileMemberInput(int fd, std::string label);
    archive::ByteSource& restart() override;
    std::optional<std::uint64_t> expectedSize() const override { return size_; }

private:
    int fd_;
    std::string label_;
    std::uint64_t size_;
    std::optional<archive::FileSource> source_;
};

// A new file in `directory` with no name, gone when closed (O_TMPFILE; where
// the file system lacks it, a hidden name removed at once). Throws std::system_error.
tools::UniqueFd anonymousFileIn(const std::filesystem::path& directory);

}  // namespace dwc_tool
