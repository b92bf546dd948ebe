// Writes a benchmark input of the given kind and size to standard output,
// different for each seed, shaped so that arc picks the method the kind is
// named after:
//   random -> stored      runs -> packed      skewed -> squeezed
//   text     -> crunched (or squashed with arc's q option)
// Built by run.sh on its own (no project libraries needed).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::uint64_t state = 0x2545F4914F6CDD1Dull;
std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void put(std::vector<unsigned char>& out, unsigned char byte) { out.push_back(byte); }

void fill(const std::string& kind, std::vector<unsigned char>& out, std::size_t size) {
    if (kind == "random") {
        while (out.size() < size) put(out, static_cast<unsigned char>(next()));
    } else if (kind == "runs") {
        // Random stretches and runs sized so that the RLE90 output is as good
        // as uniform: nothing left for Huffman coding or LZW to gain.
        auto anyButEscape = [] { return static_cast<unsigned char>(0x91 + next() % 255); };
        while (out.size() < size) {
            for (int n = 0; n < 253; ++n) put(out, anyButEscape());
            unsigned char byte = anyButEscape();
            while (byte == out.back()) byte = anyButEscape();
            out.insert(out.end(), 100 + next() % 156, byte);
        }
    } else if (kind == "skewed") {
        while (out.size() < size) {
            double u = static_cast<double>(next() % (1u << 20)) / (1u << 20);
            auto value = static_cast<unsigned char>(std::min(255.0, -std::log(1.0 - u) * 12));
            if (!out.empty() && out.back() == value) value = static_cast<unsigned char>(value + 1);
            put(out, value);
        }
    } else {  // text: lines from a pool of a few hundred, the common ones often
        std::vector<std::string> words, lines;
        for (int i = 0; i < 400; ++i) {
            std::string word;
            for (int n = 2 + static_cast<int>(next() % 8); n > 0; --n) word += static_cast<char>('a' + next() % 26);
            words.push_back(word);
        }
        for (int i = 0; i < 600; ++i) {
            std::string line;
            while (line.size() < 40 + next() % 40) line += words[next() % words.size()] + ' ';
            lines.push_back(line + '\n');
        }
        while (out.size() < size) {
            auto rank = static_cast<std::size_t>(std::pow(static_cast<double>(next() % 1000000) / 1000000.0, 2.0) * static_cast<double>(lines.size()));
            out.insert(out.end(), lines[rank].begin(), lines[rank].end());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_input random|runs|skewed|text BYTES [SEED]\n");
        return 2;
    }
    std::size_t size = std::strtoull(argv[2], nullptr, 10);
    if (argc == 4) state ^= std::strtoull(argv[3], nullptr, 10) * 0xD1B54A32D192ED03ull;
    std::vector<unsigned char> out;
    out.reserve(size + 1024);
    fill(argv[1], out, size);
    std::fwrite(out.data(), 1, size, stdout);
    return 0;
}
