/*
 * Maps a method byte to its kind, display name, decoder and need for an RLE90 stage. The switches
 * are independent, so a method added to one has to be added to the others, and MemberDecoder
 * combines the last two to build its chain.
 */
#include "archive/arc/method.h"

namespace archive::arc {

EntryKind kindOfMethod(std::uint8_t method) {
    if (method & 0x80) return EntryKind::spark;
    if (method >= 1 && method <= 11) return EntryKind::file;
    if (method >= 20 && method <= 29) return EntryKind::information;
    if (method == 30) return EntryKind::directory;
    // Reached by 0, 12 to 19 and 31 to 127.
    return EntryKind::unknown;
}

std::string methodName(std::uint8_t method) {
    switch (method) {
    case 1:
    case 2: return "Stored";
    case 3: return "Packed";
    case 4: return "Squeezed";
    case 5:
    case 6:
    case 7: return "crunched";
    case 8: return "Crunched";
    case 9: return "Squashed";
    case 10: return "Crushed";
    case 11: return "Distilled";
    default: break;
    }
    // File methods have returned above, so only the other kinds are named here.
    switch (kindOfMethod(method)) {
    case EntryKind::directory: return "Subdir";
    case EntryKind::information: return "Info";
    case EntryKind::spark: return "Spark";
    default: return "Unknown";
    }
}

std::unique_ptr<Decoder> makeDecoder(std::uint8_t method) {
    switch (method) {
    case 1:
    case 2:
    // Packed data needs no decoding beyond RLE90, so method 3 shares the stored decoder and
    // differs from 2 only in endsWithRle90.
    case 3: return makeStoredDecoder();
    case 4: return makeSqueezeDecoder();
    case 5:
    // Methods 5 and 6 use the same decoder and hash; only 6 goes on through RLE90.
    case 6: return makeOldCrunchDecoder(false);
    case 7: return makeOldCrunchDecoder(true);
    case 8: return makeLzwDecoder(12, true);
    case 9: return makeLzwDecoder(13, false);
    case 10: return makeCrushDecoder();
    case 11: return makeDistillDecoder();
    default: return nullptr;
    }
}

bool endsWithRle90(std::uint8_t method) {
    switch (method) {
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 10: return true;
    default: return false;
    }
}

}  // namespace archive::arc
