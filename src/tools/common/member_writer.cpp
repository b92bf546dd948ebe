#include "tools/common/member_writer.h"

#include "dos/dos_path_text.h"
#include "dos/staged_file.h"
#include "tools/common/file_error.h"
#include "tools/common/program.h"
#include "tools/common/write_refusal.h"

namespace tools {

namespace {

constexpr std::size_t kWriteBuffer = 1 << 18;

// Writes into a staged file through the writer's buffer, which outlives it.
class StagedSink : public archive::ByteSink {
public:
    StagedSink(dos::File& file, std::vector<std::uint8_t>& buffer) : file_(file), buffer_(buffer) {
        buffer_.clear();
    }
    void write(std::span<const std::uint8_t> bytes) override {
        if (buffer_.size() + bytes.size() > buffer_.capacity()) flush();
        if (bytes.size() >= buffer_.capacity()) {
            writeThrough(bytes);
            return;
        }
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }
    void flush() {
        writeThrough(buffer_);
        buffer_.clear();
    }

private:
    void writeThrough(std::span<const std::uint8_t> bytes) {
        if (bytes.empty()) return;
        checkFileCall(file_.write(bytes), file_, "write");
    }
    dos::File& file_;
    std::vector<std::uint8_t>& buffer_;
};

}  // namespace

MemberWriter::MemberWriter(dos::Session& session, Options options) : session_(session), options_(options) {
    auto directory = session_.openDirectory(".");
    if (!directory) throw ToolError("current directory: " + dos::describe(directory.error));
    directory_ = std::move(directory.value);
    auto attributes = session_.attributes(directory_.dosPath());
    takesNewEntries_ = attributes && !attributes.value.readOnly;
    buffer_.reserve(kWriteBuffer);
}

std::optional<MemberWriter::Existing> MemberWriter::existingDosName(const std::string& name) const {
    auto resolved = session_.resolveIn(directory_, name);
    if (!resolved || !resolved.value.exists) return std::nullopt;
    auto attributes = session_.attributes(resolved.value.dosPath);
    return Existing{resolved.value.isDirectory, attributes && attributes.value.readOnly, name};
}

std::optional<MemberWriter::Existing> MemberWriter::existingLongName(const std::string& name) const {
    if (!longNames_) {
        longNames_.emplace();
        auto entries = session_.find(dos::joinPath(directory_.dosPath(), "*.*"), dos::Session::SearchOptions{.directories = true, .hidden = true});
        if (!entries && entries.error != dos::DosError::noMoreFiles) throw ToolError("current directory: " + dos::describe(entries.error));
        for (const dos::DirectoryEntry& entry : entries.value) {
            if (entry.dosName != "." && entry.dosName != "..") (*longNames_)[entry.longName] = Existing{entry.isDirectory, entry.readOnly, entry.dosName};
        }
    }
    auto found = longNames_->find(name);
    if (found == longNames_->end()) return std::nullopt;
    return found->second;
}

MemberWriter::Target MemberWriter::target(std::string_view storedName) const {
    Target target{dos::memberName(storedName), dos::printableName(storedName), {}, false, true};
    if (target.name.refused()) {
        target.refusal = "unsafe name (" + target.name.reason + "), not written";
        return target;
    }
    target.shown = dos::printableName(target.name.name);
    const bool longName = target.name.kind == dos::MemberName::Kind::longName;
    WriteTarget there;
    if (auto entry = longName ? existingLongName(target.name.name) : existingDosName(target.name.name)) {
        target.isNew = false;
        target.replacesOwn = written_.count(target.name.name) > 0;
        there = {.exists = true, .isDirectoryOrDevice = entry->isDirectory, .readOnly = entry->readOnly,
                 .identity = entry->dosName.empty() ? std::nullopt : session_.identityOf(dos::joinPath(directory_.dosPath(), entry->dosName)),
                 .writtenThisRun = target.replacesOwn};
    }
    const WriteContext context{.archive = options_.archive, .overwrite = options_.overwrite, .directoryTakesNewEntries = takesNewEntries_};
    if (auto refusal = refusalToWrite(there, context)) target.refusal = *refusal;
    return target;
}

archive::MemberResult MemberWriter::write(const Target& target, std::optional<std::time_t> modified, const Decode& decode) {
    // A file that stands under the member's DOS name is written over under
    // that name, and keeps its spelling.
    const bool longName = target.name.kind == dos::MemberName::Kind::longName;
    auto staged = longName || target.isNew ? session_.stageLongName(directory_, target.name.spelling)
                                           : session_.stageFile(directory_, target.name.name);
    if (!staged) throw ToolError(dos::describe(staged.error));
    StagedSink sink(staged.value->file(), buffer_);
    archive::MemberResult result = decode(sink);
    if (!result.ok()) return result;
    sink.flush();
    // A file that appeared meanwhile under a name that was free is left alone.
    staged.value->commit({.modified = modified, .durable = options_.durable, .mayReplace = options_.overwrite || target.replacesOwn});
    written_.insert(target.name.name);
    if (longName && longNames_) (*longNames_)[target.name.name] = Existing{false, false, ""};
    return result;
}

}  // namespace tools
