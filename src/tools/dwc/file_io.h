#pragma once
// The codec's stream interfaces over open DOS files that only the DWC
// archiver needs: an archive sink that can cut itself back, and member inputs
// that can be read again from the start (archive/io/dos_file_stream.h has the
// plain ones).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/dwc/archive_sink.h"
#include "archive/dwc/member_input.h"
#include "archive/io/dos_file_stream.h"
#include "dos/file.h"

namespace tools::dwc {

// Writes an archive through a buffer; cutting back flushes and truncates the
// file. Errors name the archive (`label`).
class FileArchiveSink : public archive::dwc::ArchiveSink {
public:
    FileArchiveSink(dos::File& file, std::string label) : file_(file), label_(label), sink_(file, kBufferSize, std::move(label)) {}
    void write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t position() const override { return position_; }
    void truncate(std::uint64_t position) override;
    void flush() { sink_.flush(); }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    dos::File& file_;
    std::string label_;
    archive::DosFileSink sink_;
    std::uint64_t position_ = 0;
};

// Where a worker of the parallel packer packs one member: in memory up to
// kInMemory bytes (so a DOS-era file never costs a file of its own), beyond
// that in a scratch file that `makeScratch` makes when first needed. Errors
// name `label`.
class SpillSink : public archive::dwc::ArchiveSink {
public:
    static constexpr std::size_t kInMemory = 256 * 1024;

    SpillSink(std::function<dos::File()> makeScratch, std::string label);
    void write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t position() const override { return position_; }
    void truncate(std::uint64_t position) override;

    // What was written, once writing is over: the bytes in memory, or, when
    // it spilled, the scratch file, flushed and read from its start.
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    std::optional<dos::File> takeFile();

private:
    void spill();
    std::function<dos::File()> makeScratch_;
    std::string label_;
    std::vector<std::uint8_t> bytes_;
    std::optional<dos::File> file_;
    std::optional<FileArchiveSink> fileSink_;
    std::uint64_t position_ = 0;
};

// A member read from an open file; restart() seeks back to its start. Read
// errors name the file (`label`).
class FileMemberInput : public archive::dwc::MemberInput {
public:
    FileMemberInput(dos::File& file, std::string label);
    archive::ByteSource& restart() override;
    std::optional<std::uint64_t> expectedSize() const override { return size_; }

private:
    dos::File& file_;
    std::string label_;
    std::uint64_t size_;
    std::optional<archive::DosFileSource> source_;
};

}  // namespace tools::dwc
