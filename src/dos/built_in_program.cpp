/*
 * Keeps the table of programs linked into this process and finds the one that stands for a given
 * program file. Registration stores just the path and main; a lookup compares device and inode, so
 * differently spelled paths and links still match.
 */
#include "dos/built_in_program.h"

#include <sys/stat.h>

#include <vector>

#include "detail/built_in_start.h"

namespace dos {

namespace {

struct BuiltIn {
    std::filesystem::path file;
    ProgramMain main = nullptr;
    bool looked = false;  // its file's identity is known (or that it has none)
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

std::vector<BuiltIn>& builtIns() {
    static std::vector<BuiltIn> registered;
    return registered;
}

// /proc/self/task holds one entry per thread beside "." and "..".
bool runsOneThread() {
    struct stat tasks {};
    // The link count is two plus the number of threads, so one thread gives 3. A failed stat
    // answers false, and the built-in is then not used.
    return ::stat("/proc/self/task", &tasks) == 0 && tasks.st_nlink == 3;
}

}  // namespace

void addBuiltInProgram(const std::filesystem::path& hostFile, ProgramMain main) {
    builtIns().push_back(BuiltIn{hostFile, main});
}

namespace detail {

ProgramMain builtInFor(const std::string& hostProgram) {
    if (builtIns().empty()) return nullptr;
    struct stat program {};
    if (::stat(hostProgram.c_str(), &program) != 0) return nullptr;
    for (BuiltIn& builtIn : builtIns()) {
        // Looked up once and kept, so the file must be in place before the first lookup that
        // reaches it.
        if (!builtIn.looked) {
            struct stat file {};
            builtIn.looked = true;
            builtIn.exists = ::stat(builtIn.file.c_str(), &file) == 0;
            builtIn.device = file.st_dev;
            builtIn.inode = file.st_ino;
        }
        if (builtIn.exists && builtIn.device == program.st_dev && builtIn.inode == program.st_ino) {
            return runsOneThread() ? builtIn.main : nullptr;
        }
    }
    return nullptr;
}

}  // namespace detail

}  // namespace dos
