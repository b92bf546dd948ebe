// The buffered streams over host descriptors: bytes come through whole
// whatever the sizes of the reads and writes, and errors name the file.

#include "tools/common/file_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <system_error>

#include "support/process.h"
#include "tools/common/unique_fd.h"

namespace {

namespace fs = std::filesystem;

// Writes bytes through a FileSink, reads them back through a FileSource, and then provokes errors
// in each by giving it a descriptor opened for the other direction. The pattern adds i / 251
// because i * 7 alone repeats every 256 bytes as a byte value: index 0 gives 0 and index 256 gives
// 1, so a lost or doubled block shows up.
std::vector<std::uint8_t> patternOf(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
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
            tools::UniqueFd out(open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
            tools::FileSink sink(out.get(), 16);
            // The last piece is cut to what remains: chunks of 300 give 300, 300, 300 and 100
            // bytes.
            for (std::size_t at = 0; at < data.size(); at += chunk)
                sink.write(std::span(data).subspan(at, std::min(chunk, data.size() - at)));
            // 1000 bytes are 62 buffers of 16 and 8 more, so the tail may still be held here. It
            // must be flushed before the block closes the descriptor and the file is read.
            sink.flush();
        }
        tools::UniqueFd in(open(file.c_str(), O_RDONLY | O_CLOEXEC));
        tools::FileSource source(in.get(), 16);
        // Each pass appends only the count bytes just read, since the rest of the buffer may be
        // left from an earlier pass; a count of 0 ends the loop.
        std::vector<std::uint8_t> back, buffer(chunk);
        while (std::size_t count = source.read(buffer)) back.insert(back.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
        EXPECT_EQ(back, data);
    }
}

TEST(FileStream, ErrorsNameTheFileWhenTheyHaveALabel) {
    testing_support::TempDir temp;
    testing_support::writeFile(temp.path() / "A.TXT", "a");
    tools::UniqueFd readOnly(open((temp.path() / "A.TXT").c_str(), O_RDONLY | O_CLOEXEC));
    tools::UniqueFd writeOnly(open((temp.path() / "A.TXT").c_str(), O_WRONLY | O_CLOEXEC));
    // 100 bytes exceed the 16-byte buffer, so the write reaches the descriptor and fails inside
    // write, with no flush needed.
    const std::vector<std::uint8_t> bytes(100, 'x');
    std::vector<std::uint8_t> buffer(100);
    struct Case {
        std::string label;
        std::string message;
    };
    for (const Case& c : {Case{"FOO.DWC", "FOO.DWC: write"}, Case{"", "write"}}) {
        tools::FileSink sink(readOnly.get(), 16, c.label);
        try {
            sink.write(bytes);
            ADD_FAILURE() << "wrote to a read-only descriptor";
        } catch (const std::system_error& error) {
            // A search with rfind from position 0 tests the start of the text only; the system's
            // own wording after the colon is left open.
            EXPECT_EQ(std::string(error.what()).rfind(c.message + ":", 0), 0u) << error.what();
        }
    }
    tools::FileSource source(writeOnly.get(), 16, "A.TXT");
    try {
        source.read(buffer);
        ADD_FAILURE() << "read from a write-only descriptor";
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("A.TXT: read:", 0), 0u) << error.what();
    }
}

}  // namespace
