// The streams over host descriptors: bytes come through whole whatever the
// sizes of the reads and writes, positioned reads find their bytes, and
// errors name the file.

#include "archive/io/file_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <system_error>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// A descriptor closed at the end of its scope.
class Descriptor {
public:
    // The mode 0644 matters only when flags has O_CREAT. A failed open leaves -1 in fd_, which the
    // destructor skips.
    Descriptor(const fs::path& file, int flags) : fd_(open(file.c_str(), flags | O_CLOEXEC, 0644)) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    // A copy would close the same number twice, and by the second time it could belong to another
    // file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Lends the number without giving up ownership: the Descriptor must outlive every stream made
    // on it.
    int get() const { return fd_; }

private:
    int fd_;
};

std::vector<std::uint8_t> patternOf(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // The quotient moves the 256-byte cycle of i * 7 along: bytes 0, 256 and 512 are 0, 1 and 2,
    // so data put back at the wrong place does not compare equal.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Chunk sizes below, at and above the 16-byte buffer used here.
TEST(FileStream, BytesComeThroughWholeInChunksOfAnySize) {
    testing_support::TempDir temp;
    const fs::path file = temp.path() / "DATA.BIN";
    const std::vector<std::uint8_t> data = patternOf(1000);
    for (std::size_t chunk : {1u, 5u, 16u, 17u, 300u}) {
        SCOPED_TRACE(chunk);
        {
            // Every pass writes the same bytes to the same file. Without O_TRUNC, a tail lost in
            // one pass would be hidden by the one left from the pass before.
            Descriptor out(file, O_WRONLY | O_CREAT | O_TRUNC);
            // Declared after the descriptor, so it is destroyed first, while the descriptor is
            // still open.
            archive::FileSink sink(out.get(), 16);
            for (std::size_t at = 0; at < data.size(); at += chunk)
                sink.write(std::span(data).subspan(at, std::min(chunk, data.size() - at)));
            // Sends on what the 16-byte buffer may still hold, up to 8 bytes at the end of 1000,
            // before the file is read back.
            sink.flush();
        }
        Descriptor in(file, O_RDONLY);
        archive::FileSource source(in.get(), 16);
        // Reads ask for as many bytes as the writes gave; count may be smaller than the buffer, so
        // only that part is appended, and 0 ends the loop.
        std::vector<std::uint8_t> back, buffer(chunk);
        while (std::size_t count = source.read(buffer)) back.insert(back.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
        EXPECT_EQ(back, data);
    }
}

TEST(FileStream, ErrorsNameTheFileWhenTheyHaveALabel) {
    testing_support::TempDir temp;
    testing_support::writeFile(temp.path() / "A.TXT", "a");
    Descriptor readOnly(temp.path() / "A.TXT", O_RDONLY);
    // No O_TRUNC here: the file keeps its one byte, so the reads below are asked for data that
    // exists.
    Descriptor writeOnly(temp.path() / "A.TXT", O_WRONLY);
    // Longer than the 16-byte buffer, so the error must come out of write() and not wait for a
    // flush.
    const std::vector<std::uint8_t> bytes(100, 'x');
    std::vector<std::uint8_t> buffer(100);
    struct Case {
        std::string label;
        std::string message;
    };
    for (const Case& c : {Case{"FOO.DWC", "FOO.DWC: write"}, Case{"", "write"}}) {
        archive::FileSink sink(readOnly.get(), 16, c.label);
        try {
            sink.write(bytes);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "wrote to a read-only descriptor";
        } catch (const std::system_error& error) {
            // Compares the start of the text only, since what follows the colon is the system's
            // description of the error.
            EXPECT_EQ(std::string(error.what()).rfind(c.message + ":", 0), 0u) << error.what();
        }
    }
    archive::FileSource source(writeOnly.get(), 16, "A.TXT");
    try {
        source.read(buffer);
        ADD_FAILURE() << "read from a write-only descriptor";
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("A.TXT: read:", 0), 0u) << error.what();
    }
    // The constructor stands outside the try block, so an exception while it takes the size would
    // fail the test.
    archive::FileRandomAccess positioned(writeOnly.get(), "A.TXT");
    try {
        positioned.readAt(0, buffer);
        ADD_FAILURE() << "read at an offset of a write-only descriptor";
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("A.TXT: read:", 0), 0u) << error.what();
    }
}

// Reads at any offset: inside, across and past the end, with the size taken
// when the source was made.
TEST(FileStream, PositionedReadsFindTheirBytes) {
    testing_support::TempDir temp;
    const fs::path file = temp.path() / "DATA.BIN";
    const std::vector<std::uint8_t> data = patternOf(1000);
    testing_support::writeFile(file, std::string(data.begin(), data.end()));
    Descriptor in(file, O_RDONLY);
    archive::FileRandomAccess source(in.get());
    EXPECT_EQ(source.size(), data.size());
    struct Case {
        std::uint64_t offset;
        std::size_t wanted;
        std::size_t got;
    };
    // The second case asks for 10 bytes with 5 left; the next two start at and past the end and
    // get 0; the last reaches byte 1000 exactly.
    for (const Case& c : {Case{0, 10, 10}, Case{995, 10, 5}, Case{1000, 10, 0}, Case{1500, 4, 0}, Case{123, 877, 877}}) {
        SCOPED_TRACE(c.offset);
        std::vector<std::uint8_t> buffer(c.wanted);
        // The count must be right before the contents are compared; the loop looks at the first
        // c.got bytes and leaves the rest of the buffer unchecked.
        ASSERT_EQ(source.readAt(c.offset, buffer), c.got);
        for (std::size_t i = 0; i < c.got; ++i) EXPECT_EQ(buffer[i], data[c.offset + i]) << i;
    }
}

}  // namespace
