#pragma once
// Packs the files of one archive on several threads. Members are
// independent, so each worker packs whole members, one at a time, each in
// memory (a member whose packed data outgrows SpillSink::kInMemory goes on
// in an unlinked temporary file of its own); the archive writer takes them
// back in the order of the sources and copies each into the archive.
// Workers run at most a small window ahead of the writer, so the memory and
// temporary files in use (and one packer per worker) stay bounded whatever
// the number and size of the files: with 4 workers, at most 8 members of
// 256 KiB waiting.
// A worker is worth its start (a thread, a packer) only for a share of the
// bytes: files as small as the members of a DOS-era archive are packed by
// next() itself, on the calling thread.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/dwc/member_packer.h"
#include "dos/file.h"
#include "tools/dwc/file_io.h"
#include "tools/dwc/locations.h"

namespace tools::dwc {

struct PackedSource {
    std::int64_t modified = 0;
    archive::dwc::PackedMember packed;
    std::vector<std::uint8_t> bytes;   // the packed bytes, unless they went to
    std::optional<dos::File> spilled;  // a scratch file with no name, read from its start
};

class ParallelPacker {
public:
    // Starts packing `sources` (which must outlive the packer) for the
    // archive `archiveName` with up to `threads` workers, working as hard as
    // `effort` says; temporary files go into the DOS directory `spillDirectory`.
    ParallelPacker(const Locations& locations, const std::vector<SourceFile>& sources, std::string archiveName,
                   std::string spillDirectory, unsigned threads, archive::dwc::Effort effort);
    ~ParallelPacker();   // stops the workers and waits for them
    ParallelPacker(const ParallelPacker&) = delete;
    ParallelPacker& operator=(const ParallelPacker&) = delete;

    // The next source, in order, once packed; rethrows what made its packing fail.
    PackedSource next();

    // Workers for this process: one per processor it may use, at most 8.
    static unsigned defaultThreads();
    // The workers that fit in the program's memory at `effort` (at most 8 MiB in all).
    static unsigned mostWorkers(archive::dwc::Effort effort);
    // How many workers the sources are worth (a share of their bytes each),
    // at most `threads`; 0 when next() packs them itself.
    static std::size_t workersFor(const std::vector<SourceFile>& sources, unsigned threads);

private:
    struct Slot {
        bool ready = false;
        PackedSource result;
        std::exception_ptr failure;
    };
    void work();
    PackedSource pack(archive::dwc::MemberPacker& packer, const SourceFile& source);

    const Locations& locations_;
    const std::vector<SourceFile>& sources_;
    std::string archiveName_;
    std::string spillDirectory_;
    archive::dwc::Effort effort_;
    std::size_t window_;
    std::vector<Slot> slots_;
    std::size_t claimed_ = 0;      // sources handed to a worker
    std::size_t taken_ = 0;        // results handed to the writer
    bool stopping_ = false;
    std::mutex mutex_;             // guards the counters and the slots
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
    std::unique_ptr<archive::dwc::MemberPacker> ownPacker_;  // when next() packs, with no workers
};

}  // namespace tools::dwc
