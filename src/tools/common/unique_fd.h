#pragma once
// An owned host file descriptor, closed when its owner goes, and the one way
// the archivers turn a failed host call into an exception.

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace tools {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Throws std::system_error naming `what` for the errno of a failed host call.
[[noreturn]] inline void throwErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace tools
