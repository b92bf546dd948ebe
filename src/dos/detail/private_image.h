#pragma once
// A run's private copy of a diskette image: made beside the image when the
// run begins, worked on by every program of the run, and renamed over the
// image only when the run keeps its changes (a staged file of the whole
// image, detail/staged_body.h). Until then, and for ever when the run ends
// otherwise (a failure report, Ctrl-C, a signal that ends it), the image is
// byte for byte as it was. The image itself stays locked for the whole run,
// so that a second run cannot copy it meanwhile and overwrite the first
// one's changes. Internal to the DOS layer.

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/fat/file_block_store.h"
#include "staged_body.h"

namespace dos::detail {

class PrivateImage {
public:
    // Copies `image`. Throws std::runtime_error with a clear message when it
    // cannot (the image is in use by another run, its directory takes no new
    // file, no room beside it, ...).
    explicit PrivateImage(const std::filesystem::path& image);

    // Where the copy is: the drive's root for this run.
    std::filesystem::path copy() const { return copy_->temporaryPath(); }
    const std::filesystem::path& image() const { return image_; }
    // True when the run changed the copy: it no longer holds the image's bytes.
    bool changed() const;
    // Renames the copy over the image, durably, when the run changed it (an
    // image the run only read keeps its file and its times), once what a
    // program killed mid-file left in it is cleaned up: the clusters it left
    // lost (chains lost before the run stay), FAT copies that differ, its
    // hidden temporary entry. When the image is no longer what the run
    // copied (another file, another size or other times: another program
    // changed it meanwhile), both are kept: the image as it is, and the copy
    // beside it under a visible name of its own ("disk-converted.img", never
    // over an existing file), and the returned line says so. Throws
    // std::runtime_error.
    [[nodiscard]] std::optional<std::string> keep();

private:
    std::filesystem::path image_;
    std::unique_ptr<fat::FileBlockStore> lock_;  // the image itself, held against other runs
    std::unique_ptr<HostStagedBody> copy_;
    std::vector<bool> lostBefore_;  // the clusters lost before the run, by cluster
    std::optional<struct stat> copied_;  // the image as it was copied
};

}  // namespace dos::detail
