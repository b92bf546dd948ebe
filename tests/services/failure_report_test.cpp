// Error texts, the report line and the failure location.

#include <gtest/gtest.h>

#include <regex>

#include "conversion/fake_services.h"
#include "services/failure_report.h"
#include "services/run_error.h"

namespace {

// Covers the path from a run error to what the user reads: the text for its number, the full
// report line, and the address derived from the source location where the error was raised. The
// last test checks that a run without an error keeps its own status and writes nothing.
struct TextCase {
    int number;
    const char* text;
};

// The last three rows, 1, 255 and 0, show the fallback text for numbers without one of their own.
TEST(ErrorText, EveryNumberTheServicesRaise) {
    const TextCase cases[] = {
        {5, "Illegal function call"}, {7, "Out of memory"},        {14, "Out of string space"},
        {25, "Device fault"},         {53, "File not found"},      {57, "Device I/O error"},
        {62, "Input past end of file"}, {64, "Bad file name"},     {68, "Device unavailable"},
        {70, "Permission denied"},    {71, "Disk not ready"},      {72, "Disk-media error"},
        {75, "Path/File access error"}, {76, "Path not found"},
        {1, "Unprintable error"},     {255, "Unprintable error"},  {0, "Unprintable error"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(services::errorText(c.number), c.text) << c.number;
}

// The location is taken inside the body, so it names this line whoever calls. The twin below
// differs just in its position, which gives the location test two distinct sites.
services::RunError errorAtFirstSite(int number) { return services::RunError(number, std::source_location::current()); }
services::RunError errorAtSecondSite(int number) { return services::RunError(number, std::source_location::current()); }

TEST(FailureLine, NamesTheErrorTheModuleAndTheAddress) {
    std::string line = services::failureLine(errorAtFirstSite(53));
    // The pattern must match the whole line, including the three blanks after the module name and
    // upper-case hexadecimal digits.
    EXPECT_TRUE(std::regex_match(line, std::regex("File not found in module KAVREN   at address [0-9A-F]{4}:[0-9A-F]{4}")))
        << line;
}

TEST(FailureLocation, SameSiteSameLocationOtherSiteOtherLocation) {
    // Numbers 5 and 62 from one site must agree, so the error number plays no part in the
    // location.
    EXPECT_EQ(services::failureLocation(errorAtFirstSite(5).where()), services::failureLocation(errorAtFirstSite(62).where()));
    EXPECT_NE(services::failureLocation(errorAtFirstSite(5).where()), services::failureLocation(errorAtSecondSite(5).where()));
}

TEST(RunWithFailureReport, PassesTheRunsOwnStatusThrough) {
    conversion_test::FakeServices fake;
    EXPECT_EQ(services::runWithFailureReport(fake, [] { return 1; }), 1);
    EXPECT_TRUE(fake.written.empty());
}

}  // namespace
