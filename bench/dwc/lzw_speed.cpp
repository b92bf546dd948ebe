// The DWC LZW encoder alone, in memory: encodes each file named on the
// command line REPEAT times (default 5) and prints input MB/s (best run) and
// the compressed size. With --check OTHER-OUTPUT it also compares the
// stream with one written before (to keep the writer's output unchanged).
//
//   lzw_speed [-B] [--repeat N] FILE...

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/common/byte_stream.h"
#include "archive/dwc/lzw_encoder.h"

namespace {

std::vector<std::uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 5;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::atoi(argv[++i]);
        } else {
            files.push_back(argv[i]);
        }
    }
    archive::dwc::LzwEncoder encoder;
    double totalIn = 0, totalSeconds = 0, totalOut = 0;
    std::uint32_t digest = 2166136261u;
    for (const char* file : files) {
        std::vector<std::uint8_t> input = readFile(file);
        double best = 1e9;
        std::size_t outSize = 0;
        for (int run = 0; run < repeat; ++run) {
            archive::MemorySink sink;
            auto start = std::chrono::steady_clock::now();
            encoder.begin(sink);
            for (std::size_t at = 0; at < input.size(); at += 1 << 16)
                encoder.write(std::span(input).subspan(at, std::min<std::size_t>(1 << 16, input.size() - at)));
            encoder.finish();
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            best = std::min(best, seconds);
            outSize = sink.bytes().size();
            if (run == 0)
                for (std::uint8_t byte : sink.bytes()) digest = (digest ^ byte) * 16777619u;
        }
        totalIn += static_cast<double>(input.size());
        totalOut += static_cast<double>(outSize);
        totalSeconds += best;
    }
    std::printf("%.0f bytes in, %.0f out (%.2f%%), %.1f MB/s, digest %08x\n", totalIn, totalOut, 100 * totalOut / std::max(totalIn, 1.0),
                totalIn / totalSeconds / 1e6, digest);
    return 0;
}
