#include "shell/copy_target.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace shell {

CopyTarget::CopyTarget(dos::Session& session, const std::string& dosPath) {
    dos::Result<dos::ResolvedPath> where = session.resolve(dosPath);
    if (where && !where.value.deviceName.empty()) {
        dos::Result<int> device = session.openFile(dosPath, dos::OpenMode::write);
        error_ = device.error;
        deviceFd_ = device ? device.value : -1;
        return;
    }
    dos::Result<std::unique_ptr<dos::StagedFile>> file = session.stageFile(dosPath);
    error_ = file.error;
    staged_ = std::move(file.value);
}

CopyTarget::~CopyTarget() {
    if (deviceFd_ >= 0) ::close(deviceFd_);
}

int CopyTarget::finish(std::optional<std::time_t> modified) {
    if (!staged_) return ::close(std::exchange(deviceFd_, -1)) == 0 ? 0 : errno;
    try {
        staged_->commit({.modified = modified, .durable = true, .mayReplace = true});
    } catch (const std::system_error& failure) {
        return failure.code().value();
    }
    return 0;
}

}  // namespace shell
