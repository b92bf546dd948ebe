#pragma once
// Test support for the DOS layer: temporary host trees, and a fixture that
// gives each test its own DOS home and run, never the user's.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "dos/session.h"

namespace dos::test {

// A directory that exists for the lifetime of the object.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/kdXXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = std::filesystem::canonical(pattern);
    }
    ~TemporaryDirectory() {
        std::error_code error;
        // Tests take write permission away; give it back so everything goes.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) chmod(it->path().c_str(), 0755);
        }
        std::filesystem::remove_all(path_, error);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, const std::string& content = "x") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Which stored file a host path names, as the DOS layer tells files apart.
inline std::optional<FileIdentity> hostIdentity(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// What DOS tells of an existing file or directory (INT 21h 43h and 57h), from
// the layer's one lookup: fileNotFound when it is missing, accessDenied for a
// device.
inline Result<ResolvedPath> attributesOf(const Session& session, const Named& named) {
    auto found = session.resolve(named);
    if (!found) return found.error;
    if (!found.value.deviceName.empty()) return DosError::accessDenied;
    if (!found.value.exists) return DosError::fileNotFound;
    return found;
}

// Which stored file a name is, from the layer's one lookup; nothing when it is
// missing, a device or cannot be resolved.
inline std::optional<FileIdentity> identityOf(const Session& session, const Named& named) {
    return session.resolve(named).value.identity;
}

inline void makeReadOnly(const std::filesystem::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    chmod(path.c_str(), info.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedVariable() { set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

// Each test gets a DOS home of its own in a temporary directory, no run to
// join, and its working directory, PATH and COMSPEC back at the end (a new run
// sets DOS values of PATH and COMSPEC in the process environment).
class DosFixture : public ::testing::Test {
protected:
    DosFixture()
        : home_("KAVREN_HOME", (temp_.path() / "home").string()),
          programs_("KAVREN_PROGRAM_DIR", (temp_.path() / "bin").string()),
          state_("KAVREN_DOS_STATE", std::nullopt),
          path_("PATH", std::getenv("PATH") ? std::optional<std::string>(std::getenv("PATH")) : std::nullopt),
          comspec_("COMSPEC", std::getenv("COMSPEC") ? std::optional<std::string>(std::getenv("COMSPEC"))
                                                    : std::nullopt),
          oldDirectory_(std::filesystem::current_path()) {
        std::filesystem::current_path(temp_.path());
    }
    ~DosFixture() override { std::filesystem::current_path(oldDirectory_); }

    const std::filesystem::path& root() const { return temp_.path(); }
    std::filesystem::path homeDirectory() const { return temp_.path() / "home"; }

private:
    TemporaryDirectory temp_;
    ScopedVariable home_, programs_, state_, path_, comspec_;
    std::filesystem::path oldDirectory_;
};

// One drive, D:, over the folder d of the test's own directory, which the
// test fills in before it asks for the session: the run starts at D:\.
class OneDriveFixture : public DosFixture {
protected:
    std::filesystem::path d() const { return root() / "d"; }
    Session& session() {
        if (!session_) {
            std::filesystem::create_directories(d());
            std::filesystem::current_path(d());
            session_ = std::make_unique<Session>(std::vector<DriveMapping>{{'D', d()}});
        }
        return *session_;
    }

private:
    std::unique_ptr<Session> session_;
};

}  // namespace dos::test
