// A file copied into or out of a FAT image through the FAT library, as the
// benchmark's counterpart of mcopy:
//
//   fat_copy put IMAGE HOST-FILE DOS-PATH     (DOS-PATH like SUB\FILE.BIN)
//   fat_copy get IMAGE DOS-PATH HOST-FILE

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/fat/fat_file_reader.h"
#include "dos/fat/fat_file_writer.h"
#include "dos/fat/fat_volume.h"
#include "dos/fat/file_block_store.h"

namespace {

using namespace dos::fat;

// Copies one file between the host and a FAT image in blocks of this size. main opens the image's
// block store, then the volume on it, and hands the volume to put or get. Both turn the DOS path
// text into path elements first, and both report errors through fail, whose result becomes the
// exit status. A put is complete only once the writer is closed and main has then flushed the
// volume.
constexpr std::size_t kChunk = 64 * 1024;

// Cuts at either slash and drops empty elements, so leading, doubled and trailing separators don't
// matter: "\SUB\\FILE.BIN" gives SUB and FILE.BIN, and "\" alone gives an empty path.
FatPath pathOf(const std::string& text) {
    FatPath path;
    std::string element;
    // The added separator ends the last element, which the loop would otherwise never store.
    for (char c : text + "\\") {
        if (c != '\\' && c != '/') {
            element += c;
        } else if (!element.empty()) {
            path.push_back(element);
            element.clear();
        }
    }
    return path;
}

// Returns 1 so that callers can report and leave in one statement; usage errors exit with 2
// instead.
int fail(const std::string& what, dos::DosError error) {
    std::fprintf(stderr, "fat_copy: %s: %s\n", what.c_str(), dos::describe(error).c_str());
    return 1;
}

int put(FatVolume& volume, const char* hostFile, const char* dosPath) {
    std::FILE* in = std::fopen(hostFile, "rb");
    if (!in) return fail(hostFile, dos::DosError::fileNotFound);
    // The time stamp is a constant, not the clock, so it is the same on every run.
    auto writer = volume.create(pathOf(dosPath), 0, {0x5A21, 0x6000});
    if (!writer) return fail(dosPath, writer.error);
    std::vector<std::uint8_t> buffer(kChunk);
    // The last block is usually short: 150000 bytes arrive as 65536, 65536 and 18928, hence the
    // span of count bytes rather than the whole buffer.
    for (std::size_t count; (count = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
        if (const auto error = writer.value->write(std::span(buffer.data(), count)); error != dos::DosError::none) {
            return fail(dosPath, error);
        }
    }
    std::fclose(in);
    if (const auto error = writer.value->close(); error != dos::DosError::none) return fail(dosPath, error);
    return 0;
}

int get(FatVolume& volume, const char* dosPath, const char* hostFile) {
    // Opened before the host file, so a missing DOS file doesn't create or empty the target.
    auto reader = volume.openForReading(pathOf(dosPath));
    if (!reader) return fail(dosPath, reader.error);
    std::FILE* out = std::fopen(hostFile, "wb");
    if (!out) return fail(hostFile, dos::DosError::accessDenied);
    std::vector<std::uint8_t> buffer(kChunk);
    while (true) {
        const auto count = reader.value->read(buffer);
        if (!count) return fail(dosPath, count.error);
        if (count.value == 0) break;
        std::fwrite(buffer.data(), 1, count.value, out);
    }
    // stdio may still hold buffered bytes, so a write error can first show up when closing.
    return std::fclose(out) == 0 ? 0 : fail(hostFile, dos::DosError::writeFault);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[1], "put") != 0 && std::strcmp(argv[1], "get") != 0)) {
        std::fprintf(stderr, "usage: fat_copy put IMAGE HOST-FILE DOS-PATH | get IMAGE DOS-PATH HOST-FILE\n");
        return 2;
    }
    const bool putting = std::strcmp(argv[1], "put") == 0;
    auto store = FileBlockStore::open(argv[2], putting);
    if (!store) return fail(argv[2], store.error);
    auto opening = FatVolume::open(*store.value);
    if (!opening.ok()) {
        std::fprintf(stderr, "fat_copy: %s: %s\n", argv[2], opening.message.c_str());
        return 1;
    }
    // The operands go through in command-line order, which is why put and get take their two paths
    // in opposite order.
    const int status = putting ? put(*opening.volume, argv[3], argv[4]) : get(*opening.volume, argv[3], argv[4]);
    // The flush has its own error, which turns an otherwise good put into a failure.
    if (status == 0 && putting) {
        if (const auto error = opening.volume->flush(); error != dos::DosError::none) return fail(argv[2], error);
    }
    return status;
}
