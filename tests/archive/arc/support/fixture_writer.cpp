// arc_fixture_writer: makes the inputs and the test-encoded archives of
// tests/fixtures/arc (see make-fixtures.sh there), and the MANIFEST lines.
//
//   arc_fixture_writer samples DIR             the sample input files
//   arc_fixture_writer encoded SAMPLES DIR     archives of the methods no tool here writes
//   arc_fixture_writer damaged FIXTURES        damaged, hostile and unusual archives, from good ones
//   arc_fixture_writer manifest SAMPLES ARC... "archive member method size sha256" lines
//   arc_fixture_writer archive METHOD OUT FILE...  FILEs as members of METHOD (for the benchmarks)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/arc/member_header.h"
#include "archive/arc/support/archive_builder.h"
#include "archive/arc/support/sample_data.h"
#include "archive/arc/support/sha256.h"

namespace fs = std::filesystem;
using arc_test::Bytes;

namespace {

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state, so this one check covers opening as well
    // as writing.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The name is both the file name in the samples directory and the member name, by which
// writeManifest() finds the original again.
struct Sample {
    const char* name;
    arc_test::SampleKind kind;
    std::size_t size;
};

// The inputs; make-fixtures.sh archives each with arc where arc picks the method.
const Sample kSamples[] = {
    {"ONE.TXT", arc_test::SampleKind::text, 1},
    {"RANDOM.BIN", arc_test::SampleKind::random, 3000},
    {"TEXT.TXT", arc_test::SampleKind::text, 12000},
    {"SKEWED.BIN", arc_test::SampleKind::skewed, 4000},
    {"RUNS.BIN", arc_test::SampleKind::runs, 9000},
    {"ESCAPES.BIN", arc_test::SampleKind::escapes, 6000},
    {"PHASES.TXT", arc_test::SampleKind::phases, 40000},
};

// An indented text, and the distilled steps that spell it as PAK 2.x would:
// the first line's blanks, and the second's, are matches that reach back
// before the first byte into the window's initial blanks; the third line's
// are an ordinary match of the second's.
const char kIndentedName[] = "INDENT.TXT";
const char kIndentedText[] = "      MENU\r\n   1 Files\r\n   2 Mail\r\n";

std::vector<arc_test::DistillToken> indentedTextSteps() {
    using arc_test::DistillToken;
    std::vector<DistillToken> steps{DistillToken::match(6, 6)};                            // at 0: 6 blanks from before the start
    for (char c : std::string("MENU\r\n")) steps.push_back(DistillToken::byte(static_cast<std::uint8_t>(c)));
    steps.push_back(DistillToken::match(3, 20));                                          // at 12: 3 blanks from 8 before the start
    for (char c : std::string("1 Files\r\n")) steps.push_back(DistillToken::byte(static_cast<std::uint8_t>(c)));
    steps.push_back(DistillToken::match(3, 12));                                          // at 24: the blanks at 12
    for (char c : std::string("2 Mail\r\n")) steps.push_back(DistillToken::byte(static_cast<std::uint8_t>(c)));
    return steps;
}

// What the steps spell, worked out apart from the project's decoder: a match
// that reaches before the first byte reads blanks there.
Bytes spell(const std::vector<arc_test::DistillToken>& steps) {
    Bytes out;
    for (const arc_test::DistillToken& step : steps) {
        if (step.length == 0) out.push_back(step.literal);
        for (std::size_t i = 0; i < step.length; ++i) out.push_back(out.size() < step.distance ? ' ' : out[out.size() - step.distance]);
    }
    return out;
}

int writeSamples(const fs::path& dir) {
    fs::create_directories(dir);
    writeFile(dir / "EMPTY.TXT", {});
    writeFile(dir / kIndentedName, arc_test::bytesOf(kIndentedText));
    std::uint64_t seed = 1;
    for (const Sample& sample : kSamples) writeFile(dir / sample.name, arc_test::makeSample(sample.kind, sample.size, seed++));
    return 0;
}

// The names must exist in the samples directory; a missing one throws before anything is written.
void encodeArchive(const fs::path& samples, const fs::path& out, std::uint8_t method, std::initializer_list<const char*> names) {
    arc_test::ArchiveBuilder builder;
    for (const char* name : names) builder.add(name, method, readFile(samples / name));
    writeFile(out, builder.end().bytes());
}

int writeEncoded(const fs::path& samples, const fs::path& dir) {
    encodeArchive(samples, dir / "oldstored.arc", 1, {"EMPTY.TXT", "ONE.TXT", "TEXT.TXT"});
    for (int method : {5, 6, 7}) {
        encodeArchive(samples, dir / ("crunch" + std::to_string(method) + ".arc"), static_cast<std::uint8_t>(method),
                      {"TEXT.TXT", "EMPTY.TXT", "ONE.TXT", "RUNS.BIN", "ESCAPES.BIN"});
    }
    encodeArchive(samples, dir / "crushed.arc", 10, {"TEXT.TXT", "EMPTY.TXT", "ONE.TXT", "RUNS.BIN", "ESCAPES.BIN", "PHASES.TXT"});
    encodeArchive(samples, dir / "distilled.arc", 11, {"TEXT.TXT", "EMPTY.TXT", "ONE.TXT", "RUNS.BIN", "ESCAPES.BIN"});

    const Bytes indented = readFile(samples / kIndentedName);
    const std::vector<arc_test::DistillToken> steps = indentedTextSteps();
    if (spell(steps) != indented) throw std::logic_error("the distilled steps do not spell " + std::string(kIndentedName));
    arc_test::RawMember member;
    member.method = 11;
    member.name = kIndentedName;
    member.data = arc_test::encodeDistilledTokens(steps);
    member.originalSize = static_cast<std::uint32_t>(indented.size());
    member.crc = arc_test::crcOf(indented);
    writeFile(dir / "distilled-blanks.arc", arc_test::ArchiveBuilder().addRaw(member).end().bytes());
    return 0;
}

// An archive of the named files, all of `method`, members named by their file names.
int writeArchive(const std::string& method, const fs::path& out, int count, char** files) {
    int number = std::stoi(method);
    // The range is checked before the number is narrowed to a byte; otherwise 258 would pass as
    // method 2.
    if (number < 1 || number > 11 || number == 4) throw std::runtime_error("no test encoder for method " + method);
    arc_test::ArchiveBuilder builder;
    for (int i = 0; i < count; ++i) {
        fs::path file = files[i];
        // Only the last path component becomes the member name, and the header keeps at most 13
        // bytes of it.
        builder.add(file.filename().string(), static_cast<std::uint8_t>(number), readFile(file));
    }
    writeFile(out, builder.end().bytes());
    return 0;
}

// Offset of the n-th (0-based) member header.
std::size_t memberOffset(const Bytes& archive, int index) {
    // Steps over whole members: two bytes of marker and method, the fields, then the compressed
    // data. The fields' size depends on the method, so it is asked for each time. An index equal
    // to the number of members gives the place just after the last one, where the end marker
    // stands.
    std::size_t at = 0;
    for (int i = 0; i < index; ++i) {
        std::uint8_t method = archive.at(at + 1);
        auto header = archive::arc::parseHeaderFields(method, std::span(archive).subspan(at + 2, archive::arc::headerFieldsSize(method)));
        at += 2 + archive::arc::headerFieldsSize(method) + header.compressedSize;
    }
    return at;
}

// Needs crunched.arc and stored.arc in the directory; the other archives here are built from
// scratch.
int writeDamaged(const fs::path& dir) {
    Bytes crunched = readFile(dir / "crunched.arc");
    std::size_t second = memberOffset(crunched, 1);
    // Keeps the first member whole and, of the second, the 29-byte header and 40 bytes of data.
    writeFile(dir / "truncated.arc", Bytes(crunched.begin(), crunched.begin() + static_cast<std::ptrdiff_t>(second + 29 + 40)));

    Bytes flipped = readFile(dir / "stored.arc");
    // Flips one bit 100 bytes into the third member's data. The header is untouched, so the size
    // still fits but the CRC does not.
    flipped.at(memberOffset(flipped, 2) + 29 + 100) ^= 0x01;  // RANDOM.BIN
    writeFile(dir / "flipped.arc", flipped);

    arc_test::ArchiveBuilder unknown;
    arc_test::RawMember strange = arc_test::storedMember("STRANGE.DAT", "data of a method nobody knows");
    // Only the method number is changed; sizes and CRC stay right, so a reader can step over this
    // member to LAST.TXT.
    strange.method = 12;
    unknown.addRaw(arc_test::storedMember("FIRST.TXT", "the first member\r\n")).addRaw(strange).addRaw(arc_test::storedMember("LAST.TXT", "the last member\r\n")).end();
    writeFile(dir / "unknown-method.arc", unknown.bytes());

    arc_test::ArchiveBuilder unsafe;
    // addRaw() stores these names as they are, and all fit its 13 bytes. The \x01 stands in a
    // literal of its own because the E after it would be read as another hex digit.
    for (const char* name : {"..\\EVIL1.TXT", "../EVIL2.TXT", "SUB\\EVIL3.TXT", "/EVIL4.TXT", "C:EVIL5.TXT", "..", "", "CON", "NUL.TXT", "A*B.TXT", "\x01" "EVIL6.TXT", "EVIL 7.TXT"})
        unsafe.addRaw(arc_test::storedMember(name, "must not be written\r\n"));
    // A harmless name at the end shows whether the walk goes on past the others.
    unsafe.addRaw(arc_test::storedMember("GOOD.TXT", "a plain name\r\n")).end();
    writeFile(dir / "unsafe-names.arc", unsafe.bytes());

    arc_test::RawMember absurd = arc_test::storedMember("ABSURD.BIN", "far less data than the header claims");
    // Claims 4294967280 bytes in the size field, while the few real bytes and the end marker
    // follow. The field is 64 bits wide in RawMember, so this value stays distinct from the -1 for
    // no override.
    absurd.compressedSizeField = 0xFFFFFFF0;
    writeFile(dir / "absurd-size.arc", arc_test::ArchiveBuilder().addRaw(arc_test::storedMember("BEFORE.TXT", "before\r\n")).addRaw(absurd).end().bytes());

    writeFile(dir / "not-arc.arc", arc_test::bytesOf("This is a text file, not an archive.\r\n"));
    return 0;
}

// Well-formed archives in the shapes real files come in.
int writeVariants(const fs::path& dir) {
    Bytes good = readFile(dir / "stored.arc");
    std::size_t endMarker = memberOffset(good, 3);

    Bytes sfx{0xE9, 0x34, 0x12};  // the jump of a self-extracting .COM
    sfx.insert(sfx.end(), good.begin(), good.end());
    writeFile(dir / "sfx-prefix.arc", sfx);

    writeFile(dir / "no-end-marker.arc", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(endMarker)));

    // No end marker, and the last 128-byte block filled with Ctrl-Z, as an XMODEM transfer pads it.
    Bytes padded(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(endMarker));
    padded.resize((padded.size() / 128 + 1) * 128, 0x1A);
    writeFile(dir / "ctrlz-padded.arc", padded);

    Bytes junk(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(endMarker + 2));
    for (int i = 0; i < 300; ++i) junk.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 0x1A : i));
    writeFile(dir / "junk-after-end.arc", junk);

    arc_test::RawMember info = arc_test::storedMember("", "");
    info.method = 20;
    info.data = {0x0D, 0x00, 0x00, 'A', ' ', 'c', 'o', 'm', 'm', 'e', 'n', 't', 0};
    arc_test::RawMember subdirectory = arc_test::storedMember("SUB", "");
    subdirectory.method = 30;
    subdirectory.data = arc_test::ArchiveBuilder().addRaw(arc_test::storedMember("INNER.TXT", "inside SUB\r\n")).addBytes({0x1A, 31}).bytes();
    arc_test::ArchiveBuilder items;
    items.addRaw(info).addRaw(arc_test::storedMember("FIRST.TXT", "before the subdirectory\r\n")).addRaw(subdirectory).addRaw(arc_test::storedMember("LAST.TXT", "after it\r\n")).end();
    writeFile(dir / "arc6-items.arc", items.bytes());

    arc_test::RawMember later = arc_test::storedMember("SAME.TXT", "the later SAME.TXT\r\n");
    later.time = 0x6400;
    arc_test::ArchiveBuilder duplicates;
    duplicates.addRaw(arc_test::storedMember("SAME.TXT", "the first SAME.TXT\r\n")).addRaw(arc_test::storedMember("OTHER.TXT", "another member\r\n")).addRaw(later).end();
    writeFile(dir / "duplicates.arc", duplicates.bytes());
    return 0;
}

// Size and hash come from the sample files, not from decoding the archives, so the lines can serve
// to check a decoder. Each member name must therefore exist among the samples.
int writeManifest(const fs::path& samples, int count, char** archives) {
    for (int i = 0; i < count; ++i) {
        fs::path archive = archives[i];
        Bytes bytes = readFile(archive);
        std::size_t at = 0;
        // Stops at the end marker, whose method is 0, at a byte that is not a marker, or when
        // fewer than two bytes are left.
        while (at + 2 <= bytes.size() && bytes[at] == archive::arc::kMarker && bytes[at + 1] != 0) {
            std::uint8_t method = bytes[at + 1];
            auto header = archive::arc::parseHeaderFields(method, std::span(bytes).subspan(at + 2, archive::arc::headerFieldsSize(method)));
            Bytes original = readFile(samples / header.name);
            std::cout << archive.filename().string() << ' ' << header.name << ' ' << int{method} << ' ' << original.size() << ' '
                      << arc_test::sha256Hex(original) << '\n';
            at += 2 + archive::arc::headerFieldsSize(method) + header.compressedSize;
        }
    }
    return 0;
}

}  // namespace

// Returns 0 on success, 1 when a command throws and 2 when the command or its number of arguments
// does not fit.
int main(int argc, char** argv) {
    try {
        std::string command = argc > 1 ? argv[1] : "";
        if (command == "samples" && argc == 3) return writeSamples(argv[2]);
        if (command == "encoded" && argc == 4) return writeEncoded(argv[2], argv[3]);
        // Both calls return 0 or throw, so the sum is 0. Their order does not matter: neither
        // reads a file the other writes.
        if (command == "damaged" && argc == 3) return writeDamaged(argv[2]) + writeVariants(argv[2]);
        if (command == "manifest" && argc >= 4) return writeManifest(argv[2], argc - 3, argv + 3);
        if (command == "archive" && argc >= 5) return writeArchive(argv[2], argv[3], argc - 4, argv + 4);
        std::cerr << "usage: arc_fixture_writer samples DIR | encoded SAMPLES DIR | damaged FIXTURES | manifest SAMPLES ARCHIVE...\n"
                     "       arc_fixture_writer archive METHOD OUT FILE...\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "arc_fixture_writer: " << error.what() << '\n';
        return 1;
    }
}
