/*
 * The constructor decides between device and staged file, and from then on a null `staged_` is
 * what sends file() and finish() to the device.
 */
#include "shell/copy_target.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "shell/dos_text_output.h"

namespace shell {

CopyTarget::CopyTarget(dos::Session& session, const std::string& dosPath) {
    dos::Result<dos::ResolvedPath> where = session.resolve(dosPath);
    if (where && !where.value.deviceName.empty()) {
        dos::Result<dos::File> device = session.open(dosPath, dos::OpenMode::write);
        error_ = device.error;
        device_ = std::move(device.value);
        return;
    }
    // A path that did not resolve also ends up here, so the error kept for it is the one stageFile
    // gives.
    dos::Result<std::unique_ptr<dos::StagedFile>> file = session.stageFile(dosPath);
    error_ = file.error;
    staged_ = std::move(file.value);
}

std::optional<std::string> CopyTarget::finish(std::optional<std::time_t> modified) {
    if (!staged_) {
        if (dos::DosError error = device_.close(); error != dos::DosError::none) return writeFailureMessage(error, false);
        return std::nullopt;
    }
    // A failed commit arrives as an exception; its error number is turned into message text here,
    // so COPY handles it like any other failure.
    try {
        staged_->commit({.modified = modified, .durable = true, .mayReplace = true});
    } catch (const std::system_error& failure) {
        return writeFailureMessage(failure.code().value());
    }
    return std::nullopt;
}

}  // namespace shell
