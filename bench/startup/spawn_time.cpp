// Start-up cost of programs: starts each one ROUNDS times with posix_spawn
// (its output to /dev/null), round after round so that every program meets
// the same machine load, and prints the median, the 10th and 90th percentile
// and the fastest start, in milliseconds.
//
//   spawn_time ROUNDS LABEL=PROGRAM[,ARG...] ...
//   spawn_time 2000 dwc=build/bin/kavren-dwc,--version true=/bin/true
//
// Built and run by bench/startup/run.sh.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Measures how long programs take from spawn to exit. Each command-line argument is parsed into a
// Program, which also collects its samples; main runs every program once untimed, then once per
// round, and prints percentiles of the samples. Any start that fails ends the whole benchmark, so
// a printed table holds successful runs only.
extern char** environ;

namespace {

struct Program {
    std::string label;
    std::vector<std::string> argv;
    // One sample per round, in the order measured; percentile sorts a copy.
    std::vector<double> milliseconds;
};

// Splits at the first '=', so later ones stay in the arguments. Without any, find gives npos and
// npos + 1 wraps to 0, so the whole text serves as both label and command.
Program parse(const std::string& argument) {
    Program program;
    std::size_t equals = argument.find('=');
    program.label = argument.substr(0, equals);
    std::string rest = argument.substr(equals + 1);
    for (std::size_t start = 0;;) {
        std::size_t comma = rest.find(',', start);
        // At the last piece comma is npos, and substr cuts the huge length down to what is left.
        // "a,--version" gives "a" and "--version"; an empty piece becomes an empty argument.
        program.argv.push_back(rest.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return program;
}

// The time covers the program's whole run, up to waitpid's return, not just the spawn call.
double startOnce(const Program& program, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    // These pointers borrow the strings in program.argv, which stay unchanged during the call; the
    // null added next ends the list, as posix_spawn requires.
    for (const std::string& argument : program.argv) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn doesn't search PATH, so the program must be given as a path.
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Takes the values by copy to sort them and picks an existing sample, rounding the index down.
// With 2000 samples, 0.5 gives index 999, 0.9 gives 1799 and 0.0 the smallest.
double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: spawn_time ROUNDS LABEL=PROGRAM[,ARG...] ...\n");
        return 2;
    }
    int rounds = std::atoi(argv[1]);
    std::vector<Program> programs;
    for (int i = 2; i < argc; ++i) programs.push_back(parse(argv[i]));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Replaces descriptor 1 in the child only, so the table still reaches this program's own
    // output; the children's error output stays visible.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The times are dropped, and a program that can't run stops the benchmark here, before the
    // rounds.
    for (Program& program : programs) startOnce(program, &actions);  // warm the page cache
    for (int round = 0; round < rounds; ++round)
        for (Program& program : programs) program.milliseconds.push_back(startOnce(program, &actions));
    std::printf("%-26s %9s %9s %9s %9s\n", "program", "median", "p10", "p90", "fastest");
    for (const Program& program : programs)
        std::printf("%-26s %9.3f %9.3f %9.3f %9.3f\n", program.label.c_str(), percentile(program.milliseconds, 0.5),
                    percentile(program.milliseconds, 0.1), percentile(program.milliseconds, 0.9), percentile(program.milliseconds, 0.0));
    return 0;
}
