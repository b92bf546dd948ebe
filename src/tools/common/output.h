#pragma once
// Where an archiver's messages go. The archivers write every line through an
// Output handed to them, so that a test runs any command in process and reads
// what it printed. Over stdio it costs no start-up work (no iostreams and
// their locale), which keeps a run that only prints its version cheap.

#include <concepts>
#include <cstdio>
#include <string>
#include <string_view>

namespace tools {

class Output {
public:
    virtual ~Output() = default;
    virtual void write(std::string_view text) = 0;
    // Hands on what is buffered; false when some text could not be written.
    [[nodiscard]] virtual bool flush() { return true; }
};

inline Output& operator<<(Output& out, std::string_view text) {
    out.write(text);
    return out;
}
inline Output& operator<<(Output& out, const char* text) { return out << std::string_view(text); }
inline Output& operator<<(Output& out, const std::string& text) { return out << std::string_view(text); }
inline Output& operator<<(Output& out, char c) { return out << std::string_view(&c, 1); }
template <std::integral Number>
    requires(!std::same_as<Number, char> && !std::same_as<Number, bool>)
Output& operator<<(Output& out, Number number) {
    return out << std::to_string(number);
}

// printf's formatting into a string: format("%-12s %10u", name, size).
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);

// An Output over a stdio stream (stdout, stderr).
class StdioOutput : public Output {
public:
    explicit StdioOutput(std::FILE* stream) : stream_(stream) {}
    void write(std::string_view text) override;
    [[nodiscard]] bool flush() override;

private:
    std::FILE* stream_;
    bool failed_ = false;
};

// Keeps what was written, for tests.
class StringOutput : public Output {
public:
    void write(std::string_view text) override { text_ += text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace tools
