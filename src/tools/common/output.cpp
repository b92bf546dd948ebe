/*
 * Formats printf-style text into a string, and writes text to a stdio stream, where a short write
 * is remembered until flush() reports it.
 */
#include "tools/common/output.h"

#include <cstdarg>

namespace tools {

std::string format(const char* pattern, ...) {
    std::va_list arguments;
    va_start(arguments, pattern);
    std::va_list again;
    // The measuring pass uses up its argument list, so the writing pass needs a copy.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // For "42" the length is 2 and the size passed is 3, as vsnprintf also writes the terminating
    // null.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

void StdioOutput::write(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) failed_ = true;
}

bool StdioOutput::flush() { return std::fflush(stream_) == 0 && !failed_ && !std::ferror(stream_); }

}  // namespace tools
