// The streams over DOS files: bytes come through whole whatever the sizes of
// the reads and writes, positioned reads find their bytes, and errors name
// the file.

#include "archive/io/dos_file_stream.h"

#include <gtest/gtest.h>

#include <system_error>

#include "dos/session.h"
#include "dos/dos_test_support.h"

namespace {

using dos::OpenMode;

// A DOS run whose drive D: is a temporary folder.
class DosFileStream : public dos::test::OneDriveFixture {
protected:
    // A failed open is recorded with EXPECT_TRUE, which does not stop the test, so the value of
    // the result is moved out and returned even then.
    dos::File open(std::string_view path, OpenMode mode) {
        auto file = session().open(path, mode);
        EXPECT_TRUE(file) << dos::describe(file.error);
        return std::move(file.value);
    }
};

std::vector<std::uint8_t> patternOf(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // i * 7 alone repeats every 256 bytes; i / 251 shifts it, so that bytes 0 and 256 differ (0
    // and 1) and a lost or repeated block shows in the comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Chunk sizes below, at and above the 16-byte buffer used here.
TEST_F(DosFileStream, BytesComeThroughWholeInChunksOfAnySize) {
    const std::vector<std::uint8_t> data = patternOf(1000);
    for (std::size_t chunk : {1u, 5u, 16u, 17u, 300u}) {
        SCOPED_TRACE(chunk);
        {
            dos::File out = open("D:\\DATA.BIN", OpenMode::write);
            archive::DosFileSink sink(out, 16);
            // The last chunk is cut to what is left: with chunks of 300 the writes start at 0,
            // 300, 600 and 900, and the last has 100 bytes.
            for (std::size_t at = 0; at < data.size(); at += chunk)
                sink.write(std::span(data).subspan(at, std::min(chunk, data.size() - at)));
            // 1000 is 62 times 16 and 8 over, so a tail may still be in the buffer here; it has to
            // reach the file before the reading half opens it.
            sink.flush();
        }
        dos::File in = open("D:\\DATA.BIN", OpenMode::read);
        archive::DosFileSource source(in, 16);
        // The buffer has the chunk's size, so the requests also run below, at and above the
        // source's 16 bytes. The loop ends at a count of 0 and appends only the bytes counted.
        std::vector<std::uint8_t> back, buffer(chunk);
        while (std::size_t count = source.read(buffer)) back.insert(back.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
        EXPECT_EQ(back, data);
    }
}

TEST_F(DosFileStream, ErrorsNameTheFileWhenTheyHaveALabel) {
    dos::test::writeFile(d() / "A.TXT", "a");
    dos::File readOnly = open("D:\\A.TXT", OpenMode::read);
    dos::File writeOnly = open("D:\\A.TXT", OpenMode::append);
    // More than the sink's 16-byte buffer holds, so write() itself must reach the descriptor and
    // fail, without a flush.
    const std::vector<std::uint8_t> bytes(100, 'x');
    std::vector<std::uint8_t> buffer(100);
    struct Case {
        std::string label;
        std::string message;
    };
    // With an empty label the message starts at the operation, with no stray ": " before it.
    for (const Case& c : {Case{"FOO.DWC", "FOO.DWC: write"}, Case{"", "write"}}) {
        archive::DosFileSink sink(readOnly, 16, c.label);
        try {
            sink.write(bytes);
            ADD_FAILURE() << "wrote to a read-only descriptor";
        } catch (const std::system_error& error) {
            // rfind from position 0 is a test for a prefix; the system's own words after the colon
            // are not compared.
            EXPECT_EQ(std::string(error.what()).rfind(c.message + ":", 0), 0u) << error.what();
        }
    }
    archive::DosFileSource source(writeOnly, 16, "A.TXT");
    try {
        source.read(buffer);
        ADD_FAILURE() << "read from a write-only descriptor";
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("A.TXT: read:", 0), 0u) << error.what();
    }
    // Made outside the try block: taking the size must work on a write-only descriptor, and only
    // the read may throw.
    archive::DosFileRandomAccess positioned(writeOnly, "A.TXT");
    try {
        positioned.readAt(0, buffer);
        ADD_FAILURE() << "read at an offset of a write-only descriptor";
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("A.TXT: read:", 0), 0u) << error.what();
    }
}

// Reads at any offset: inside, across and past the end, with the size taken
// when the source was made.
TEST_F(DosFileStream, PositionedReadsFindTheirBytes) {
    const std::vector<std::uint8_t> data = patternOf(1000);
    dos::test::writeFile(d() / "DATA.BIN", std::string(data.begin(), data.end()));
    dos::File in = open("D:\\DATA.BIN", OpenMode::read);
    archive::DosFileRandomAccess source(in);
    EXPECT_EQ(source.size(), data.size());
    struct Case {
        std::uint64_t offset;
        std::size_t wanted;
        std::size_t got;
    };
    // 995 + 10 runs past 1000, so 5 bytes come; at the end and beyond it the count is 0, not an
    // error; 123 + 877 ends exactly at the last byte.
    for (const Case& c : {Case{0, 10, 10}, Case{995, 10, 5}, Case{1000, 10, 0}, Case{1500, 4, 0}, Case{123, 877, 877}}) {
        SCOPED_TRACE(c.offset);
        std::vector<std::uint8_t> buffer(c.wanted);
        ASSERT_EQ(source.readAt(c.offset, buffer), c.got);
        for (std::size_t i = 0; i < c.got; ++i) EXPECT_EQ(buffer[i], data[c.offset + i]) << i;
    }
}

}  // namespace
