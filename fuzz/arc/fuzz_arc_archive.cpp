// Fuzzes the ARC member sequence and, through it, every decoder: the input is
// a whole archive; every member is extracted into nothing.

#include <cstddef>
#include <cstdint>

#include "archive/arc/archive_reader.h"
#include "archive/common/byte_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    archive::MemorySource source({data, size});
    archive::arc::ArchiveReader reader(source);
    archive::DiscardingSink sink;
    try {
        while (reader.next()) (void)reader.extract(sink);  // a bad CRC is an outcome like any other
    } catch (const archive::arc::ArchiveError&) {
        // A damaged archive is an expected outcome.
    }
    return 0;
}
