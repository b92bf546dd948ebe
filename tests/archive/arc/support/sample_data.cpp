/*
 * Builds repeatable test data: one seeded generator feeds a separate recipe for each kind. The
 * number and order of the draws decide the bytes, so a draw added or moved changes the sample
 * after it. The recipes add pieces until the size is reached and may run over; makeSample() cuts
 * the result to the exact size at the end.
 */
#include "archive/arc/support/sample_data.h"

#include <cmath>

namespace arc_test {

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next()); }

private:
    std::uint64_t state_;
};

// Makes 400 words of 2 to 8 letters first and then picks from them, so the text repeats strings.
// The words are drawn anew in each call. `end` counts from what `out` already holds, and the last
// word is cut off there.
void appendText(Bytes& out, std::size_t size, Random& random, const char* letters) {
    std::vector<std::string> words;
    std::string alphabet(letters);
    for (int i = 0; i < 400; ++i) {
        std::string word;
        for (std::size_t n = 2 + random.below(7); n > 0; --n) word += alphabet[random.below(alphabet.size())];
        words.push_back(word);
    }
    std::size_t end = out.size() + size;
    while (out.size() < end) {
        const std::string& word = words[random.below(words.size())];
        out.insert(out.end(), word.begin(), word.end());
        out.push_back(random.below(12) == 0 ? '\n' : ' ');
    }
    out.resize(end);
}

}  // namespace

Bytes makeSample(SampleKind kind, std::size_t size, std::uint64_t seed) {
    Random random(seed);
    Bytes out;
    out.reserve(size + 300);
    switch (kind) {
    case SampleKind::text: appendText(out, size, random, "etaoinshrdlucmfwyp"); break;
    case SampleKind::random:
        while (out.size() < size) out.push_back(random.byte());
        break;
    case SampleKind::skewed:
        while (out.size() < size) {
            // Turns an even draw into an exponential one with mean 12: a draw of one half gives
            // 0.693 * 12 = 8.3, so 8. The draw stays below 1, which keeps the logarithm's argument
            // above 0; the largest value is 166.
            std::uint8_t value = static_cast<std::uint8_t>(std::min(255.0, -std::log(1.0 - static_cast<double>(random.below(1 << 20)) / (1 << 20)) * 12));
            // Neighbours are kept different, so no run can form.
            if (!out.empty() && out.back() == value) value = static_cast<std::uint8_t>(value + 1);
            out.push_back(value);
        }
        break;
    case SampleKind::runs:
        while (out.size() < size) {
            for (std::size_t n = 200 + random.below(200); n > 0; --n) out.push_back(random.byte());
            out.insert(out.end(), 20 + random.below(400), random.byte());
        }
        break;
    case SampleKind::escapes:
        while (out.size() < size) {
            std::size_t choice = random.below(4);
            if (choice == 0) out.push_back(0x90);
            if (choice == 1) out.insert(out.end(), 2 + random.below(300), 0x90);
            if (choice == 2) out.insert(out.end(), 3 + random.below(300), random.byte());
            if (choice == 3) out.push_back(random.byte());
        }
        break;
    case SampleKind::phases: {
        appendText(out, size / 3, random, "abcdefghijklmnopqrstuvwxyz");
        for (std::size_t n = size / 3; n > 0; --n) out.push_back(static_cast<std::uint8_t>(random.below(64) + 128));
        // Takes what the two divisions left over: for 1000 bytes the parts are 333, 333 and 334.
        appendText(out, size - out.size(), random, "ETAOINSHRDLU0123456789");
        break;
    }
    }
    out.resize(size);
    return out;
}

std::vector<SampleKind> allSampleKinds() {
    return {SampleKind::text, SampleKind::random, SampleKind::skewed, SampleKind::runs, SampleKind::escapes, SampleKind::phases};
}

std::string sampleKindName(SampleKind kind) {
    switch (kind) {
    case SampleKind::text: return "text";
    case SampleKind::random: return "random";
    case SampleKind::skewed: return "skewed";
    case SampleKind::runs: return "runs";
    case SampleKind::escapes: return "escapes";
    case SampleKind::phases: return "phases";
    }
    return "?";
}

}  // namespace arc_test
