#pragma once
// What each method byte of an ARC member header means.

#include <cstdint>
#include <memory>
#include <string>

#include "archive/arc/decoder.h"

namespace archive::arc {

enum class EntryKind {
    file,         // methods 1 to 11: data to decode
    directory,    // 30: an ARC 6 subdirectory whose data is a nested archive
    information,  // 20 to 29: ARC 6 information records, not a file
    spark,        // bit 7 set: an Acorn Spark member
    unknown,      // anything else
};

EntryKind kindOfMethod(std::uint8_t method);

// "Stored", "Packed", "Squeezed", "crunched" (5 to 7), "Crunched" (8),
// "Squashed", "Crushed", "Distilled", "Subdir", "Info", "Spark", "Unknown".
std::string methodName(std::uint8_t method);

// The decoder of a file method (1 to 11), RLE90 stage not included; null for others.
std::unique_ptr<Decoder> makeDecoder(std::uint8_t method);

// True when the method's decoded bytes still pass through RLE90.
bool endsWithRle90(std::uint8_t method);

}  // namespace archive::arc
