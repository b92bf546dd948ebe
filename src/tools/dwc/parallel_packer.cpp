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
    std::size_t workers = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(sources.size(), 1));
    window_ = 2 * workers;
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

ParallelPacker::~ParallelPacker() {
    {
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
