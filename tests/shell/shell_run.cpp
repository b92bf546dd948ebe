/*
 * Builds a DOS run around a test, starts the interpreter inside it and puts the process back as it
 * was. SetUp points the environment at a temporary home, opens the session and goes to C:\. The
 * command methods start a child that inherits this environment, then reload the session, so that a
 * test sees what the child changed. Variables have to go through setVariable, because TearDown
 * restores just what that recorded. The free functions prepare and check host files.
 */
#include "shell/shell_run.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

namespace shell::test {

void ShellRun::SetUp() {
    setVariable("KAVREN_HOME", (temp_.path() / "home").string());
    setVariable("KAVREN_PROGRAM_DIR", testing_support::binDir().string());
    setVariable("KAVREN_DOS_STATE", std::nullopt);
    setVariable("COMSPEC", std::nullopt);
    setVariable("PATH", std::nullopt);
    setVariable("TZ", "UTC");
    tzset();
    fs::create_directories(driveA());
    fs::create_directories(driveD());
    fs::create_directories(scratch());
    session_ = std::make_unique<dos::Session>(drives());
    ASSERT_TRUE(session_->beganRun());
    goTo("C:\\");
}

void ShellRun::TearDown() {
    // The session ends while the variables it was opened under are still set.
    session_.reset();
    for (const auto& [name, value] : savedVariables_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    tzset();
}

void ShellRun::setVariable(const std::string& name, const std::optional<std::string>& value) {
    // Only the first change saves the old value. PATH, for example, is unset by SetUp; if a test
    // then sets it, the host's value is still the one restored. An empty optional records that the
    // variable did not exist.
    if (!savedVariables_.count(name)) {
        const char* old = std::getenv(name.c_str());
        savedVariables_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

ProcessResult ShellRun::command(const std::string& line, std::optional<std::string> input) {
    testing_support::ProcessOptions options;
    options.input = std::move(input);
    return command(line, options);
}

ProcessResult ShellRun::command(const std::string& line, const testing_support::ProcessOptions& options) {
    ProcessResult result = testing_support::run({testing_support::program("kavren-command").string(), "/C " + line}, options);
    session_->reload();
    return result;
}

ProcessResult ShellRun::interactive(const std::string& lines) {
    testing_support::ProcessOptions options;
    options.input = lines;
    ProcessResult result = testing_support::run({testing_support::program("kavren-command").string()}, options);
    session_->reload();
    return result;
}

void ShellRun::goTo(const std::string& directory) {
    // The path must begin with its drive letter. A failed assertion leaves goTo but not its
    // caller.
    ASSERT_EQ(session_->setCurrentDrive(directory[0]), dos::DosError::none) << directory;
    ASSERT_EQ(session_->changeDirectory(directory), dos::DosError::none) << directory;
}

void setModified(const fs::path& path, std::time_t modified) {
    const struct timespec times[2] = {{modified, 0}, {modified, 0}};
    // A symbolic link gets the time itself, not its target, whereas modifiedTime follows links.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void writeFileAt(const fs::path& path, const std::string& content, std::time_t modified) {
    testing_support::writeFile(path, content);
    setModified(path, modified);
}

std::time_t modifiedTime(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    return info.st_mtim.tv_sec;
}

void writeScript(const fs::path& path, const std::string& body) {
    testing_support::writeFile(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

bool isDosText(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line feed at the very start fails as well. A carriage return alone passes, and so does
        // empty text.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    }
    return true;
}

}  // namespace shell::test
