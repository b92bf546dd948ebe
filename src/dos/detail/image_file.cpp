/*
 * Gives out files inside an image as streams over its FAT volume. Reading works on the chain
 * directly, while an append or a staged file is written to a hidden temporary entry that is
 * renamed over the target at the end, so the old content stays in place until the new one is
 * complete. The files of one image share its volume and take its lock, image->use, around their
 * reads and writes. temporaryEntryIn() and copyInto() take no lock and rely on their caller to
 * hold it, as the functions that open and stage files do.
 */
#include "image_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <system_error>

#include <unistd.h>

#include "dos_time/dos_time.h"

namespace dos::detail {

namespace {

using fat::FatPath;

constexpr std::string_view kTemporaryStart = "~KV";
constexpr std::string_view kTemporaryExtension = ".$$$";

fat::DosTimestamp now() { return dos_time::toDosDateTime(std::time(nullptr)); }

// A file of an image open to be read: the reader moves through its chain;
// readAt() takes it to the offset and back.
class ImageReadFile : public OpenFile {
public:
    ImageReadFile(std::shared_ptr<ImageVolume> image, std::unique_ptr<fat::FatFileReader> reader, FileIdentity identity)
        : image_(std::move(image)), reader_(std::move(reader)), identity_(identity) {}

    bool isDevice() const override { return false; }
    Result<std::size_t> read(std::span<std::uint8_t> buffer) override {
        // The volume under this reader is shared with the other open files of the image, so its
        // blocks are read only with the lock held.
        const std::lock_guard guard(image_->use);
        return reader_->read(buffer);
    }
    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const override {
        const std::lock_guard guard(image_->use);
        // Tested before the offset is cut to 32 bits: 4294967301 (4 GiB + 5) would otherwise
        // become 5 and read from the start of the file.
        if (offset >= reader_->size()) return std::size_t{0};
        const std::uint32_t position = reader_->position();
        reader_->seek(static_cast<std::uint32_t>(offset));
        std::size_t done = 0;
        DosError failure = DosError::none;
        // One read may give fewer bytes than asked for, so the loop goes on until the buffer is
        // full, the file ends (a count of 0) or a read fails.
        while (done < buffer.size()) {
            auto count = reader_->read(buffer.subspan(done));
            if (!count) failure = count.error;
            if (!count || count.value == 0) break;
            done += count.value;
        }
        // The position goes back before a failure is returned, so that the next read() goes on
        // where the last one stopped. On failure the bytes already read are not reported.
        reader_->seek(position);
        if (failure != DosError::none) return failure;
        return done;
    }
    DosError write(std::span<const std::uint8_t>, bool&) override { return DosError::accessDenied; }
    Result<std::uint64_t> size() const override { return std::uint64_t{reader_->size()}; }
    DosError seek(std::uint64_t position) override {
        // A position past 32 bits is held at UINT32_MAX instead of wrapping round: 4294967301
        // would otherwise seek to 5.
        reader_->seek(static_cast<std::uint32_t>(std::min<std::uint64_t>(position, UINT32_MAX)));
        return DosError::none;
    }
    DosError truncate(std::uint64_t) override { return DosError::accessDenied; }
    DosError sync() override { return DosError::none; }
    DosError setModified(std::int64_t) override { return DosError::accessDenied; }
    std::optional<FileIdentity> identity() const override { return identity_; }
    DosError close() override {
        const std::lock_guard guard(image_->use);
        reader_.reset();
        return DosError::none;
    }
    int descriptor() const override { return -1; }

private:
    std::shared_ptr<ImageVolume> image_;
    mutable std::unique_ptr<fat::FatFileReader> reader_;
    FileIdentity identity_;
};

// A file of an image open to be written as a stream. With a `replaces`
// path it is a temporary entry that takes that file's place when it closes
// (an append); else the entry is the file itself.
class ImageWriteFile : public OpenFile {
public:
    ImageWriteFile(std::shared_ptr<ImageVolume> image, std::unique_ptr<fat::FatFileWriter> writer, FatPath written,
                   std::optional<FatPath> replaces, FileIdentity identity)
        : image_(std::move(image)), writer_(std::move(writer)), written_(std::move(written)),
          replaces_(std::move(replaces)), identity_(identity) {}
    // A file dropped without close() is still completed, and an append still takes its target's
    // place, but an error has nobody to go to. After an explicit close() this does nothing.
    ~ImageWriteFile() override { (void)close(); }

    bool isDevice() const override { return false; }
    Result<std::size_t> read(std::span<std::uint8_t>) override { return DosError::accessDenied; }
    Result<std::size_t> readAt(std::uint64_t, std::span<std::uint8_t>) const override { return DosError::accessDenied; }
    DosError write(std::span<const std::uint8_t> bytes, bool& diskFull) override {
        // A null writer marks the file as closed.
        if (!writer_) return DosError::invalidHandle;
        const std::lock_guard guard(image_->use);
        const DosError error = writer_->write(bytes);
        diskFull = writer_->diskFull();
        return error;
    }
    Result<std::uint64_t> size() const override {
        if (!writer_) return DosError::invalidHandle;
        return std::uint64_t{writer_->size()};
    }
    // A stream moves only forward: staying where it is is all it can do.
    DosError seek(std::uint64_t position) override {
        return writer_ && position == writer_->size() ? DosError::none : DosError::seekError;
    }
    DosError truncate(std::uint64_t size) override {
        return writer_ && size == writer_->size() ? DosError::none : DosError::invalidFunction;
    }
    DosError sync() override {
        const std::lock_guard guard(image_->use);
        return image_->volume->flush();
    }
    DosError setModified(std::int64_t secondsSinceEpoch) override {
        if (!writer_) return DosError::invalidHandle;
        writer_->setTimestamp(dos_time::toDosDateTime(static_cast<std::time_t>(secondsSinceEpoch)));
        return DosError::none;
    }
    std::optional<FileIdentity> identity() const override { return identity_; }
    DosError close() override {
        if (!writer_) return DosError::none;
        const std::lock_guard guard(image_->use);
        const DosError error = writer_->close();
        // Dropped before the outcome is looked at, so a second close(), such as the destructor's,
        // returns at once and does not rename again. If the writer failed, the rename is not
        // reached and the old file keeps its place.
        writer_.reset();
        if (error != DosError::none || !replaces_) return error;
        // The old file gives way only here, once the writer has closed without error. If the
        // rename fails, the temporary is removed so that no hidden entry stays behind.
        if (const DosError renamed = image_->volume->rename(written_, *replaces_, fat::ExistingTarget::replace);
            renamed != DosError::none) {
            (void)image_->volume->remove(written_);
            return renamed;
        }
        // The temporary was created hidden, so the attributes handed to keepAttributes() are set
        // on the entry now standing under the target's name.
        return image_->volume->setAttributes(*replaces_, keptAttributes_);
    }
    int descriptor() const override { return -1; }

    void keepAttributes(std::uint8_t attributes) { keptAttributes_ = attributes; }

private:
    std::shared_ptr<ImageVolume> image_;
    std::unique_ptr<fat::FatFileWriter> writer_;
    FatPath written_;
    std::optional<FatPath> replaces_;
    FileIdentity identity_;
    std::uint8_t keptAttributes_ = fat::attribute::archive;
};

// Copies the content of `from` into a new writer.
DosError copyInto(fat::FatVolume& volume, const FatPath& from, fat::FatFileWriter& writer) {
    // Takes no lock; the caller holds the image's.
    auto reader = volume.openForReading(from);
    if (!reader) return reader.error;
    std::array<std::uint8_t, 16384> buffer;
    while (true) {
        // With full reads, a file of 40000 bytes goes over in pieces of 16384, 16384 and 7232, and
        // a fourth read of 0 ends the copy. The writer stays open, so new bytes follow the old
        // ones.
        auto count = reader.value->read(buffer);
        if (!count) return count.error;
        if (count.value == 0) return DosError::none;
        if (const DosError error = writer.write(std::span(buffer).first(count.value)); error != DosError::none) return error;
    }
}

// A staged file inside an image: a hidden entry beside the target.
class ImageStagedBody : public StagedBody {
public:
    // Members are initialised in the order they are declared, not in the order of this list.
    // image_, writer_ and temporary_ must stay declared before file_, whose initialiser moves
    // image, writer and temporary away; declared after it, they would be set from emptied
    // arguments.
    ImageStagedBody(std::shared_ptr<ImageVolume> image, std::unique_ptr<fat::FatFileWriter> writer, FatPath temporary,
                    FatPath target, std::string shownPath, FileIdentity identity)
        : image_(image), writer_(writer.get()), temporary_(temporary), target_(std::move(target)), shownPath_(std::move(shownPath)),
          file_(std::make_unique<ImageWriteFile>(std::move(image), std::move(writer), std::move(temporary), std::nullopt,
                                                 identity)) {}
    ~ImageStagedBody() override {
        if (placed_) return;
        (void)file_.close();  // a writer that failed has removed its file already
        // Locked only after file_.close(), since ImageWriteFile::close() takes the same lock
        // itself.
        const std::lock_guard guard(image_->use);
        (void)image_->volume->remove(temporary_);
    }

    File& file() override { return file_; }
    void place(const StagedFile::Placing& placing) override {
        // Closing file_ destroys the writer that writer_ points to, so the time is set and the
        // disk-full flag read before it. The file must therefore still be open when place() is
        // called.
        if (placing.modified) writer_->setTimestamp(dos_time::toDosDateTime(*placing.modified));
        const bool diskFull = writer_->diskFull();
        if (const DosError error = file_.close(); error != DosError::none) fail(error, diskFull, "cannot write ");
        const std::lock_guard guard(image_->use);
        fat::FatVolume& volume = *image_->volume;
        const auto existing = placing.mayReplace ? fat::ExistingTarget::replace : fat::ExistingTarget::refuse;
        if (const DosError error = volume.rename(temporary_, target_, existing); error != DosError::none) {
            // Where replacing is not allowed, a target that can be found explains the refused
            // rename better than the volume's own error, and is reported as an existing file.
            if (!placing.mayReplace && volume.stat(target_)) fail(DosError::fileExists, false, "");
            fail(error, false, "cannot rename into ");
        }
        // The temporary name is gone from here on. Set before the steps that can still throw, so
        // that the destructor does not try to remove it after a failed attribute change or flush;
        // the target then keeps its new content.
        placed_ = true;
        if (const DosError error = volume.setAttributes(target_, fat::attribute::archive); error != DosError::none) {
            fail(error, false, "cannot set the attributes of ");
        }
        if (placing.durable) {
            if (const DosError error = volume.flush(); error != DosError::none) fail(error, false, "cannot write ");
        }
    }

private:
    // Leaves place() with an errno and a message that ends in the shown path. A full disk outranks
    // the error given, so it comes out as ENOSPC.
    [[noreturn]] void fail(DosError error, bool diskFull, const std::string& what) const {
        throw std::system_error(errnoOf(error, diskFull), std::generic_category(), what + shownPath_);
    }

    std::shared_ptr<ImageVolume> image_;
    fat::FatFileWriter* writer_;  // owned by file_, which closes it once
    FatPath temporary_;
    FatPath target_;
    std::string shownPath_;
    File file_;
    bool placed_ = false;
};

}  // namespace

bool isTemporaryEntry(const fat::FatEntry& entry) {
    // The length is 3 for the start, 5 digits and 4 for the extension. The hidden bit is required
    // as well, so a visible file that happens to have such a name is not taken for a temporary.
    return (entry.attributes & fat::attribute::hidden) != 0 && entry.name.size() == 12 &&
           std::string_view(entry.name).starts_with(kTemporaryStart) && std::string_view(entry.name).ends_with(kTemporaryExtension);
}

Result<FatPath> temporaryEntryIn(fat::FatVolume& volume, const FatPath& directory) {
    static std::atomic<unsigned> counter{0};
    constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process id keeps programs apart and the counter keeps calls within one program
        // apart. The low 25 bits become five digits, lowest first: process 1 with counter 0 gives
        // 7919, which is 15, 23, 7, 0, 0 and so "~KVFN700.$$$".
        unsigned value = static_cast<unsigned>(::getpid()) * 7919u + counter++;
        std::string name(kTemporaryStart);
        for (int i = 0; i < 5; ++i, value >>= 5) name += kDigits[value & 31];
        name += kTemporaryExtension;
        FatPath path = directory;
        path.push_back(name);
        auto existing = volume.stat(path);
        // Only fileNotFound means that the name is free. A name in use leads to the next counter
        // value, and another error ends the search, since trying more names would not help.
        if (!existing && existing.error == DosError::fileNotFound) return path;
        if (!existing) return existing.error;
    }
    return DosError::cannotMake;
}

Result<File> openImageFileForReading(std::shared_ptr<ImageVolume> image, const FatPath& path, FileIdentity identity) {
    const std::lock_guard guard(image->use);
    auto reader = image->volume->openForReading(path);
    if (!reader) return reader.error;
    return File(std::make_unique<ImageReadFile>(image, std::move(reader.value), identity));
}

Result<File> openImageFileForWriting(std::shared_ptr<ImageVolume> image, const FatPath& path, FileIdentity identity,
                                     bool keep) {
    const std::lock_guard guard(image->use);
    fat::FatVolume& volume = *image->volume;
    if (!keep) {
        // Without keep the entry is written in place under its own name, with no temporary and
        // nothing to rename on close.
        auto writer = volume.create(path, 0, now());
        if (!writer) return writer.error;
        return File(std::make_unique<ImageWriteFile>(image, std::move(writer.value), path, std::nullopt, identity));
    }
    auto old = volume.stat(path);
    if (!old) return old.error;
    FatPath directory = path;
    directory.pop_back();
    auto temporary = temporaryEntryIn(volume, directory);
    if (!temporary) return temporary.error;
    auto writer = volume.create(temporary.value, fat::attribute::hidden, old.value.modified);
    if (!writer) return writer.error;
    // The old file has only been read so far, so giving up means closing and removing the
    // temporary.
    if (const DosError error = copyInto(volume, path, *writer.value); error != DosError::none) {
        (void)writer.value->close();
        (void)volume.remove(temporary.value);
        return error;
    }
    writer.value->setTimestamp(now());
    // The identity is the one given for path, not one of the temporary, since the finished file
    // will stand under path.
    auto file = std::make_unique<ImageWriteFile>(image, std::move(writer.value), temporary.value, path, identity);
    // The old file's attributes, and the archive bit that every change sets.
    file->keepAttributes(static_cast<std::uint8_t>((old.value.attributes & fat::attribute::changeable) | fat::attribute::archive));
    return File(std::move(file));
}

Result<std::unique_ptr<StagedBody>> stageInImage(std::shared_ptr<ImageVolume> image, const FatPath& target,
                                                 const std::string& shownPath) {
    // Held from the search for a free name until the entry is created, so that no other thread
    // using this volume can take the name in between.
    const std::lock_guard guard(image->use);
    FatPath directory = target;
    directory.pop_back();
    auto temporary = temporaryEntryIn(*image->volume, directory);
    if (!temporary) return temporary.error;
    auto writer = image->volume->create(temporary.value, fat::attribute::hidden, now());
    if (!writer) return writer.error;
    // The new file has no first cluster yet. FAT numbers its data clusters from 2, so 0 cannot
    // match an identity made from a real one.
    const FileIdentity identity{image->device, 0};
    return std::unique_ptr<StagedBody>(
        std::make_unique<ImageStagedBody>(image, std::move(writer.value), temporary.value, target, shownPath, identity));
}

}  // namespace dos::detail
