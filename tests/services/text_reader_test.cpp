// The reading rules of the input channel, on small byte fixtures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/host_file.h"
#include "services/run_error.h"
#include "services/text_input_file.h"

namespace {

using services::TextReader;

// A reader over the bytes, through a real file of the DOS layer (read in
// pieces of the reader's buffer).
class BytesReader {
public:
    // The bytes are written first and the position set back to 0 before the reader takes the file:
    // a write leaves the position behind the last byte, so without the seek the reader would start
    // at the end. The file is moved into the reader, so it can't be used here afterwards.
    explicit BytesReader(const std::string& bytes) {
        auto file = dos::createTemporaryFile();
        EXPECT_TRUE(file);
        EXPECT_EQ(file.value.write(bytes), dos::DosError::none);
        EXPECT_EQ(file.value.seek(0), dos::DosError::none);
        reader_ = std::make_unique<TextReader>(std::move(file.value));
    }
    TextReader& operator*() { return *reader_; }
    TextReader* operator->() { return reader_.get(); }

private:
    std::unique_ptr<TextReader> reader_;
};

// The location is taken inside this function, so the reads that use it pass this one line and not
// the line of their own call.
std::source_location here() { return std::source_location::current(); }

// Asks atEnd before each readLine, because readLine raises an error at the end instead of
// returning an empty line. An empty file therefore gives an empty list.
std::vector<std::string> allLines(TextReader& reader) {
    std::vector<std::string> lines;
    while (!reader.atEnd(here())) lines.push_back(reader.readLine(here()));
    return lines;
}

struct LineCase {
    const char* name;
    // A std::string and not a const char*, so that a fixture can hold a NUL; such a fixture must
    // give its length, as "a\0b\r\n" does with 5.
    std::string bytes;
    std::vector<std::string> lines;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }


class ReadLineRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineRules, SplitsTheFileIntoTheseLines) {
    BytesReader reader(GetParam().bytes);
    EXPECT_EQ(allLines(*reader), GetParam().lines);
}

// A carriage return ends a line and takes one line feed after it along: "a\r\n\nb\r\n" gives "a"
// and "\nb". A line feed alone is text, and so is a carriage return right after such a line feed:
// "a\n\rb\r\n" is one line.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReadLineRules,
    ::testing::Values(
        LineCase{"CrLfLines", "one\r\ntwo\r\n", {"one", "two"}},
        LineCase{"LastLineWithoutLineEnd", "one\r\ntwo", {"one", "two"}},
        LineCase{"EmptyFile", "", {}},
        LineCase{"BlankLines", "\r\n\r\nx\r\n", {"", "", "x"}},
        LineCase{"CarriageReturnAlone", "a\rb\r", {"a", "b"}},
        LineCase{"StrayLineFeedStays", "a\nb\r\n", {"a\nb"}},
        LineCase{"CarriageReturnAfterStrayLineFeedStays", "a\n\rb\r\n", {"a\n\rb"}},
        LineCase{"OnlyOneLineFeedConsumed", "a\r\n\nb\r\n", {"a", "\nb"}},
        LineCase{"NulsLeftOut", std::string("a\0b\r\n", 5), {"ab"}},
        LineCase{"BlanksAndCommasKept", "  a, b  \r\n", {"  a, b  "}},
        LineCase{"CtrlZEndsTheText", "one\r\ntwo\r\n\x1aTHREE\r\n", {"one", "two"}},
        LineCase{"CtrlZInsideALine", "one\x1a\r\nrest", {"one"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The second line has no line end, so the end of the file must close it without losing what was
// gathered from earlier pieces.
TEST(ReadLine, LongLinesAcrossTheReadBuffer) {
    std::string longLine(10000, 'x');
    BytesReader reader(longLine + "\r\n" + longLine);
    EXPECT_EQ(allLines(*reader), (std::vector<std::string>{longLine, longLine}));
}

TEST(ReadLine, AtTheEndRaisesInputPastEndOfFile) {
    BytesReader reader("only\r\n");
    reader->readLine(here());
    EXPECT_TRUE(reader->atEnd(here()));
    try {
        reader->readLine(here());
        // FAIL records the failure and returns from the test, so the handler below sees just what
        // readLine throws.
        FAIL() << "no error";
    } catch (const services::RunError& error) {
        EXPECT_EQ(error.number(), 62);
        EXPECT_STREQ(error.what(), "Input past end of file");
    }
}

struct ItemCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> items;
};
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }


class ReadItemRules : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ReadItemRules, ReadsTheseItems) {
    BytesReader reader(GetParam().bytes);
    std::vector<std::string> items;
    while (!reader->atEnd(here())) items.push_back(reader->readItem(here()));
    EXPECT_EQ(items, GetParam().items);
}

// Unlike readLine, items lose their outer blanks and stray line feeds, and end at a comma too. In
// "\"a, b\"  ,next" the quotes protect the first comma; the blanks and comma after the closing
// quote count as one separator, so no empty item comes between.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReadItemRules,
    ::testing::Values(
        ItemCase{"CdOutput", "C:\\WORK\r\n", {"C:\\WORK"}},
        ItemCase{"BlanksAroundDropped", "   C:\\WORK   \r\n", {"C:\\WORK"}},
        ItemCase{"BlanksInsideKept", "C:\\MY DIR\r\n", {"C:\\MY DIR"}},
        ItemCase{"CommaEndsTheItem", "C:\\A,B\r\n", {"C:\\A", "B"}},
        ItemCase{"QuotedItem", "\"a, b\"  ,next\r\n", {"a, b", "next"}},
        ItemCase{"QuotedThenLineEnd", "\"x\"\r\ny\r\n", {"x", "y"}},
        ItemCase{"StrayLineFeedsLeftOut", "\nC:\\\nWORK\r\n", {"C:\\WORK"}},
        ItemCase{"CarriageReturnAfterLineFeedDoesNotEnd", "A\n\rB\r\nC", {"AB", "C"}},
        ItemCase{"NulsLeftOut", std::string("C:\0\\\r\n", 6), {"C:\\"}},
        ItemCase{"NoLineEndAtTheEnd", "C:\\", {"C:\\"}},
        ItemCase{"CtrlZEndsTheItem", "C:\\W\x1aORK", {"C:\\W"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(ReadItem, EmptyFileRaisesInputPastEndOfFile) {
    BytesReader reader("");
    EXPECT_TRUE(reader->atEnd(here()));
    EXPECT_THROW(reader->readItem(here()), services::RunError);
}

}  // namespace
