// The command tail and the interpreter lookup.

#include <gtest/gtest.h>

#include <vector>

#include "services/command_runner.h"

namespace {

// Checks how a command line becomes an interpreter call, in two independent halves: the tail
// passed to the interpreter and the program path looked up in an environment block. Both are
// compared as exact strings, so blanks and letter case count. No interpreter is started.
TEST(CommandTail, SlashCThenTheLineUnchanged) {
    EXPECT_EQ(services::commandTail("CD >TEMP.$$$"), "/C CD >TEMP.$$$");
    EXPECT_EQ(services::commandTail("  dir  "), "/C   dir  ");
    // An empty line yields an empty tail, not a bare "/C ".
    EXPECT_EQ(services::commandTail(""), "");
}

struct ComspecCase {
    const char* name;
    std::vector<const char*> environment;
    const char* program;
};

TEST(InterpreterProgram, FirstExactComspecEntryWins) {
    const ComspecCase cases[] = {
        {"none", {"PATH=C:\\DOS"}, "\\COMMAND.COM"},
        {"set", {"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM"}, "C:\\COMMAND.COM"},
        {"lower case ignored", {"comspec=C:\\OTHER.COM"}, "\\COMMAND.COM"},
        {"mixed case ignored", {"ComSpec=C:\\OTHER.COM", "COMSPEC=D:\\CMD.COM"}, "D:\\CMD.COM"},
        {"first of two", {"COMSPEC=A:\\ONE.COM", "COMSPEC=B:\\TWO.COM"}, "A:\\ONE.COM"},
        {"longer name no match", {"COMSPECX=A:\\ONE.COM"}, "\\COMMAND.COM"},
        {"empty value", {"COMSPEC="}, ""},
    };
    for (const ComspecCase& c : cases) {
        std::vector<char*> environment;
        // The cast only fits the parameter type; the entries are string literals and must not be
        // written to.
        for (const char* entry : c.environment) environment.push_back(const_cast<char*>(entry));
        // The block carries no count, so the null pointer marks its end, as in a C environ array.
        environment.push_back(nullptr);
        EXPECT_EQ(services::interpreterProgram(environment.data()), c.program) << c.name;
    }
}

}  // namespace
