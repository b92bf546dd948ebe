#include "archive/common/crc16.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
// The C library's header spells bool as C does, which only g++ takes in C++.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#define KAVREN_LIBC_CPU_FEATURES
#include <sys/platform/x86.h>
#endif
#endif

namespace archive {

namespace {

// kTables[k][b]: what byte b contributes when k more bytes follow it. Table 0
// is the ordinary byte-at-a-time table; the others let update() take sixteen
// bytes a step ("slicing by 16"), which keeps the CRC off the profile of
// stored and packed members.
using Tables = std::array<std::array<std::uint16_t, 256>, 16>;

constexpr Tables makeTables() {
    Tables tables{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned crc = b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        tables[0][b] = static_cast<std::uint16_t>(crc);
    }
    for (unsigned k = 1; k < 16; ++k)
        for (unsigned b = 0; b < 256; ++b)
            tables[k][b] = static_cast<std::uint16_t>((tables[k - 1][b] >> 8) ^ tables[0][tables[k - 1][b] & 0xFF]);
    return tables;
}

constexpr Tables kTables = makeTables();

unsigned updateBySlices(unsigned crc, const std::uint8_t* p, std::size_t size) {
    for (; size >= 16; size -= 16, p += 16) {
        crc ^= p[0] | (unsigned{p[1]} << 8);
        crc = kTables[15][crc & 0xFF] ^ kTables[14][crc >> 8] ^ kTables[13][p[2]] ^ kTables[12][p[3]] ^ kTables[11][p[4]] ^
              kTables[10][p[5]] ^ kTables[9][p[6]] ^ kTables[8][p[7]] ^ kTables[7][p[8]] ^ kTables[6][p[9]] ^ kTables[5][p[10]] ^
              kTables[4][p[11]] ^ kTables[3][p[12]] ^ kTables[2][p[13]] ^ kTables[1][p[14]] ^ kTables[0][p[15]];
    }
    for (; size > 0; --size, ++p) crc = (crc >> 8) ^ kTables[0][(crc ^ *p) & 0xFF];
    return crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KAVREN_CRC16_FOLDING 1

// Long runs of bytes are folded with carry-less multiplication, some four
// times as fast as the tables: 16 bytes read as a little-endian 128-bit
// value are the reflected polynomial A (bit i the coefficient of x^(127-i)),
// and the state A * x^128 + B of two blocks is replaced by the congruent
// A_hi * (x^191 mod P) * x + A_lo * (x^127 mod P) * x + B, where the factor x
// is what a product of reflected 64-bit values carries. The final 128-bit
// value has the CRC of the bytes it replaces, so the tables finish the job.
// Four accumulators, 64 bytes apart, keep the multiplier busy.
constexpr long long kFoldBy1High = static_cast<long long>(0xCCD0000000000000u);  // x^191 mod P, reflected in 64 bits
constexpr long long kFoldBy1Low = static_cast<long long>(0xC100000000000000u);   // x^127 mod P
constexpr long long kFoldBy4High = static_cast<long long>(0xC450000000000000u);  // x^575 mod P
constexpr long long kFoldBy4Low = static_cast<long long>(0x8101000000000000u);   // x^511 mod P
constexpr std::size_t kFoldingFrom = 128;  // bytes; shorter runs take the tables

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i value, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(value, constants, 0x00), _mm_clmulepi64_si128(value, constants, 0x11));
}

__attribute__((target("pclmul,sse2"))) unsigned updateByFolding(unsigned crc, const std::uint8_t* p, std::size_t size) {
    auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const __m128i by1 = _mm_set_epi64x(kFoldBy1Low, kFoldBy1High);
    const __m128i by4 = _mm_set_epi64x(kFoldBy4Low, kFoldBy4High);
    // Continuing from `crc` is starting from 0 with crc XOR-ed into the first two bytes.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    size -= 64;
    for (; size >= 64; size -= 64, p += 64) {
        x0 = _mm_xor_si128(fold(x0, by4), load(p));
        x1 = _mm_xor_si128(fold(x1, by4), load(p + 16));
        x2 = _mm_xor_si128(fold(x2, by4), load(p + 32));
        x3 = _mm_xor_si128(fold(x3, by4), load(p + 48));
    }
    __m128i x = _mm_xor_si128(fold(x0, by1), x1);
    x = _mm_xor_si128(fold(x, by1), x2);
    x = _mm_xor_si128(fold(x, by1), x3);
    for (; size >= 16; size -= 16, p += 16) x = _mm_xor_si128(fold(x, by1), load(p));
    alignas(16) std::uint8_t folded[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(folded), x);
    return updateBySlices(updateBySlices(0, folded, 16), p, size);
}

bool canFold() {
#ifdef KAVREN_LIBC_CPU_FEATURES
    // The C library's own look at the processor, made at start-up anyway:
    // __builtin_cpu_supports would link in a second one, run at every start
    // (each CPUID instruction is slow under a hypervisor).
    static const bool available = CPU_FEATURE_ACTIVE(PCLMULQDQ);
#else
    static const bool available = __builtin_cpu_supports("pclmul");
#endif
    return available;
}
#endif

}  // namespace

const std::uint16_t* Crc16::table() { return kTables[0].data(); }

void Crc16::update(std::span<const std::uint8_t> bytes) {
#ifdef KAVREN_CRC16_FOLDING
    if (bytes.size() >= kFoldingFrom && canFold()) {
        value_ = static_cast<std::uint16_t>(updateByFolding(value_, bytes.data(), bytes.size()));
        return;
    }
#endif
    value_ = static_cast<std::uint16_t>(updateBySlices(value_, bytes.data(), bytes.size()));
}

std::uint16_t Crc16::of(std::span<const std::uint8_t> bytes) {
    Crc16 crc;
    crc.update(bytes);
    return crc.value();
}

}  // namespace archive
