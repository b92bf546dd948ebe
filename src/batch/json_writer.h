#pragma once
// JSON text for the batch's --json: objects of strings, numbers, booleans,
// nulls and arrays of objects, each written on one line. A string is host
// bytes, any of them: UTF-8 stays as it is; a quote, a backslash, every
// control byte and DEL are escaped (\", \\, \n, \u0001, \u007f, ...); and
// each byte that is not part of valid UTF-8 (a name in an old DOS code page,
// 0x8E for Ä in CP437) is written as \udc80 to \udcff, U+DC00 plus the byte:
// the lone surrogates Python's os.fsdecode gives such a byte, so that
// os.fsencode of the string gives back the name's bytes exactly. The text
// written is always ASCII or valid UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// A JSON string of the bytes, quotes included.
std::string jsonString(std::string_view bytes);

class JsonObject {
public:
    JsonObject& text(std::string_view key, std::string_view value);
    // An empty text is null.
    JsonObject& textOrNull(std::string_view key, std::string_view value);
    JsonObject& number(std::string_view key, std::uint64_t value);
    // `places` digits after the point.
    JsonObject& decimal(std::string_view key, double value, int places);
    JsonObject& boolean(std::string_view key, bool value);
    JsonObject& objects(std::string_view key, const std::vector<JsonObject>& values);

    // The object, "{...}".
    std::string str() const { return "{" + members_ + "}"; }

private:
    JsonObject& member(std::string_view key, const std::string& json);
    std::string members_;
};

}  // namespace batch
