#include "archive/dwc/lzw_encoder_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace archive::dwc {

namespace {

// Steps of a displacement chain before its last string goes to the overflow
// table. With at most 16383 strings in 2 x 32768 places chains are a step or
// two long; only input built against these mixing values makes longer ones.
constexpr unsigned kMaxDisplacements = 64;

constexpr std::size_t kPageSize = 4096;  // the smallest page of the machines the programs run on

constexpr std::uint32_t kOverflowSize = 1u << 15;   // room for every string the table can hold

// Past this many strings reset() clears the whole table rather than each
// string's places (three scattered stores per string against one pass over
// 384 KiB).
constexpr std::uint32_t kClearAllAfter = 4096;

// Fixed pseudo-random place offsets, one per byte and array (xorshift32).
// What the values are changes no output, only which strings share a place.
constexpr std::array<std::array<std::uint32_t, 256>, 2> makeMix() {
    std::array<std::array<std::uint32_t, 256>, 2> mix{};
    std::uint32_t state = 0x2545F491u;
    for (auto& row : mix)
        for (std::uint32_t& value : row) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            value = state >> 17;   // 15 bits
        }
    return mix;
}

std::uint32_t overflowHash(std::uint32_t key) { return (key * 0x9E3779B1u) >> 17; }

}  // namespace

const EncoderTable::Mix EncoderTable::kMix = makeMix();

// Places holds only integers, all zero when empty. calloc's memory of this
// size comes zeroed from the kernel, page by page, without a pass over it.
EncoderTable::Places* EncoderTable::newEmptyPlaces() {
    static_assert(std::is_trivially_default_constructible_v<Places> && std::is_trivially_destructible_v<Places>);
    void* memory = std::calloc(1, sizeof(Places));
    if (memory == nullptr) throw std::bad_alloc();
    // A page first read maps the kernel's shared zero page and faults again
    // at its first write; a page written first faults once.
    volatile unsigned char* bytes = static_cast<unsigned char*>(memory);
    for (std::size_t at = 0; at < sizeof(Places); at += kPageSize) bytes[at] = 0;
    return static_cast<Places*>(memory);
}

EncoderTable::EncoderTable() : places_(newEmptyPlaces()), keys_(new std::uint32_t[lzw::kTableSize]) {}

void EncoderTable::FreePlaces::operator()(Places* places) const { std::free(places); }

EncoderTable::~EncoderTable() = default;

void EncoderTable::reset() {
    Places& places = *places_;
    const std::uint32_t made = nextCode_ - lzw::kFirstFreeCode;
    if (made > kClearAllAfter) {
        // Most places were touched: clearing them all at once is quicker than one by one.
        std::memset(&places, 0, sizeof places);
    } else {
        // Every place a string of the last member may hold: its pair, or its
        // two places. A place cleared for another string's sake held one of
        // the member's strings or nothing.
        for (std::uint32_t code = lzw::kFirstFreeCode; code < nextCode_; ++code) {
            const std::uint32_t key = keys_[code];
            const std::uint32_t prefix = key >> 8, byte = key & 0xFF;
            places.pairs[key & 0xFFFF] = 0;
            places.first[prefix ^ kMix[0][byte]] = 0;
            places.second[prefix ^ kMix[1][byte]] = 0;
        }
    }
    if (overflowCount_ > 0) std::fill_n(overflow_.get(), kOverflowSize, 0);
    overflowCount_ = 0;
    nextCode_ = lzw::kFirstFreeCode;
}

// Cuckoo displacement: the new string takes its first place; the string it
// displaces goes to its own other place, and so on.
void EncoderTable::displace(std::uint32_t prefix, std::uint32_t byte, std::uint32_t code) {
    Places& places = *places_;
    unsigned side = 0;
    for (unsigned step = 0; step < kMaxDisplacements; ++step) {
        std::uint32_t* array = side == 0 ? places.first : places.second;
        const std::uint32_t place = prefix ^ kMix[side][byte];
        const std::uint32_t displaced = array[place];
        array[place] = tagOf(byte) << kCodeBits | code;
        if (displaced == 0) return;
        // The displaced string, recovered from its place and the byte it keeps.
        byte = (displaced >> kCodeBits) & 0xFF;
        code = displaced & kCodeMask;
        prefix = place ^ kMix[side][byte];
        side ^= 1;
        std::uint32_t* other = side == 0 ? places.first : places.second;
        std::uint32_t& free = other[prefix ^ kMix[side][byte]];
        if (free == 0) {
            free = tagOf(byte) << kCodeBits | code;
            return;
        }
    }
    addOverflow(prefix << 8 | byte, code);
}

void EncoderTable::addOverflow(std::uint32_t key, std::uint32_t code) {
    if (!overflow_) overflow_.reset(new std::uint64_t[kOverflowSize]());
    std::uint32_t slot = overflowHash(key);
    while (overflow_[slot] != 0) slot = (slot + 1) & (kOverflowSize - 1);
    overflow_[slot] = (std::uint64_t{key + 1} << 16) | code;
    ++overflowCount_;
}

std::uint32_t EncoderTable::findOverflow(std::uint32_t key) const {
    const std::uint64_t wanted = std::uint64_t{key + 1} << 16;
    for (std::uint32_t slot = overflowHash(key);; slot = (slot + 1) & (kOverflowSize - 1)) {
        const std::uint64_t entry = overflow_[slot];
        if (entry == 0) return 0;
        if ((entry & ~std::uint64_t{0xFFFF}) == wanted) return static_cast<std::uint32_t>(entry & 0xFFFF);
    }
}

}  // namespace archive::dwc
