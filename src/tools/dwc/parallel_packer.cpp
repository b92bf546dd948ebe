/*
 * Packs the sources on worker threads and hands the results back in source order, or packs them
 * inside next() when the job is too small for threads. Workers claim indexes in order, pack
 * without holding the mutex and store each result in the slot of that index, while next() waits
 * for the slot at taken_. One condition variable carries both signals: a slot was filled, or the
 * window has room again. next() may be called at most once per source.
 */
#include "tools/dwc/parallel_packer.h"

#include <sched.h>

#include <algorithm>

#include "dos/member_name_rule.h"

namespace tools::dwc {

ParallelPacker::ParallelPacker(const Locations& locations, const std::vector<SourceFile>& sources, std::string archiveName,
                               std::string spillDirectory, unsigned threads, archive::dwc::Effort effort)
    : locations_(locations),
      sources_(sources),
      archiveName_(std::move(archiveName)),
      spillDirectory_(std::move(spillDirectory)),
      effort_(effort),
      slots_(sources.size()) {
    const std::size_t workers = workersFor(sources, std::min(threads, mostWorkers(effort)));
    // Set before the threads start, since work() reads it at once. With 4 workers it is 8: sources
    // 0 to 7 may be claimed before the first next(), and each call then admits one more.
    window_ = 2 * std::max<std::size_t>(workers, 1);
    if (workers == 0) ownPacker_ = std::make_unique<archive::dwc::MemberPacker>(effort_);
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

std::size_t ParallelPacker::workersFor(const std::vector<SourceFile>& sources, unsigned threads) {
    // Below this many bytes a worker costs more to start than it saves.
    constexpr std::uint64_t kBytesPerWorker = 256 * 1024;
    std::uint64_t total = 0;
    for (const SourceFile& source : sources) total += source.size;
    if (threads <= 1 || sources.size() <= 1 || total < 2 * kBytesPerWorker) return 0;
    // 600 KiB in 3 files with 4 threads is worth 2 workers (600 / 256, rounded down). The test
    // above has ruled out smaller jobs, so the answer is 0 or at least 2, never 1.
    const std::uint64_t worth = total / kBytesPerWorker;
    return static_cast<std::size_t>(std::min<std::uint64_t>({threads, sources.size(), worth}));
}

unsigned ParallelPacker::mostWorkers(archive::dwc::Effort effort) {
    // Each worker holds a packer and up to two members waiting, about 1 MiB
    // (measured), twice that with -B's second encoder: the workers stay
    // within 4 to 5 MiB, so that the whole program stays within 8 MiB.
    return effort == archive::dwc::Effort::best ? 2 : 4;
}

ParallelPacker::~ParallelPacker() {
    {
        // Without the mutex, a worker that has just found the window full but is not yet asleep
        // could miss the wake-up, and join() would wait forever. A member already being packed is
        // finished first.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

unsigned ParallelPacker::defaultThreads() {
    // The processors this process may run on (taskset, cgroup cpusets), not all the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int count = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    return static_cast<unsigned>(std::clamp(count, 1, 8));
}

void ParallelPacker::work() {
    archive::dwc::MemberPacker packer(effort_);
    for (;;) {
        std::size_t index;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || claimed_ >= sources_.size() || claimed_ < taken_ + window_; });
            if (stopping_ || claimed_ >= sources_.size()) return;
            index = claimed_++;
        }
        Slot slot;
        try {
            slot.result = pack(packer, sources_[index]);
        } catch (...) {
            slot.failure = std::current_exception();
        }
        // A failure counts as ready too; otherwise next() would wait for this slot forever.
        slot.ready = true;
        {
            std::lock_guard lock(mutex_);
            slots_[index] = std::move(slot);
        }
        changed_.notify_all();
    }
}

PackedSource ParallelPacker::pack(archive::dwc::MemberPacker& packer, const SourceFile& source) {
    dos::File file = locations_.openSource(source);
    PackedSource result;
    result.modified = source.modified;
    FileMemberInput input(file, dos::printableName(source.memberName));
    SpillSink sink([this] { return locations_.scratchFile(spillDirectory_); },
                   archiveName_ + " (packing " + dos::printableName(source.memberName) + ")");
    result.packed = packer.pack(sink, input, source.memberName);
    result.bytes = std::move(sink.bytes());
    result.spilled = sink.takeFile();
    return result;
}

PackedSource ParallelPacker::next() {
    // No worker thread exists in this mode, so taken_ needs no lock.
    if (ownPacker_) return pack(*ownPacker_, sources_[taken_++]);
    std::unique_lock lock(mutex_);
    std::size_t index = taken_;
    changed_.wait(lock, [&] { return slots_[index].ready; });
    Slot slot = std::move(slots_[index]);
    ++taken_;
    lock.unlock();
    changed_.notify_all();
    if (slot.failure) std::rethrow_exception(slot.failure);
    return std::move(slot.result);
}

}  // namespace tools::dwc
