#pragma once
// Decodes one member's data: the method's decoder, its RLE90 stage if it has
// one, the bound by the original size, and the checks of size and CRC.

#include "archive/arc/archive_reader.h"
#include "archive/arc/member_header.h"
#include "archive/common/byte_stream.h"

namespace archive::arc {

// `data` ends where the member's compressed bytes end. Never throws for bad
// data: the result says what was wrong.
MemberResult decodeMemberData(const MemberHeader& header, ByteSource& data, ByteSink& sink);

}  // namespace archive::arc
