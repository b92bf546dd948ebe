/*
 * Walks an archive entry by entry, extracting each into its own sink before asking for the next.
 * An ArchiveError ends the walk and is recorded beside the members already decoded; other
 * exceptions reach the caller. Notes are collected either way.
 */
#include "archive/arc/support/decode_all.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace arc_test {

DecodedArchive decodeAll(const Bytes& archive) {
    archive::MemorySource source(archive);
    archive::arc::ArchiveReader reader(source);
    DecodedArchive decoded;
    try {
        while (auto entry = reader.next()) {
            archive::MemorySink sink;
            auto result = reader.extract(sink);
            decoded.members.push_back({*entry, result, sink.bytes()});
        }
    } catch (const archive::arc::ArchiveError& error) {
        decoded.error = error.reason();
        decoded.errorMessage = error.what();
    }
    decoded.notes = reader.notes();
    return decoded;
}

Bytes readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace arc_test
