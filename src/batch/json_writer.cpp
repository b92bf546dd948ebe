/*
 * Builds JSON text by appending to strings, with no tree behind it. jsonString() walks the bytes,
 * asking utf8Length() at each step whether a valid sequence starts there, and copies or escapes
 * accordingly. JsonObject's methods each turn a value into JSON and pass it to member(), which
 * appends it to the members so far; str() adds the braces, so an object can be extended after it
 * was read.
 */
#include "batch/json_writer.h"

#include <cstdio>

namespace batch {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `at` (1 to 4), or 0: shortest
// forms only, no surrogates, nothing past U+10FFFF.
std::size_t utf8Length(std::string_view bytes, std::size_t at) {
    // Past the end a byte reads as 0, which no second or later byte may be, so a sequence cut
    // short is refused without a length test.
    const auto byte = [&](std::size_t i) -> unsigned char {
        return at + i < bytes.size() ? static_cast<unsigned char>(bytes[at + i]) : 0;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    std::size_t length = 0;
    // C0 and C1 could only begin overlong forms, F5 and up lie past U+10FFFF, and 80 to BF cannot
    // lead.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    // These leads narrow the second byte. ED A0 80 would be the surrogate U+D800, but A0 is above
    // 9F, so it is refused.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!isContinuation(byte(i))) return 0;
    return length;
}

std::string unicodeEscape(unsigned code) {
    // Six characters and the closing NUL fit, for codes up to FFFF.
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code);
    return text;
}

}  // namespace

std::string jsonString(std::string_view bytes) {
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = utf8Length(bytes, i);
        if (length == 0) {
            out += unicodeEscape(0xDC00 + c);  // no UTF-8: the byte itself
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(bytes.substr(i, length));
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += unicodeEscape(c);
        } else {
            out += static_cast<char>(c);
        }
        i += length;
    }
    return out + "\"";
}

// The value must be finished JSON, as it goes in unescaped; the key is escaped here. Members keep
// the order of the calls, and a repeated key is written twice.
JsonObject& JsonObject::member(std::string_view key, const std::string& json) {
    if (!members_.empty()) members_ += ",";
    members_ += jsonString(key) + ":" + json;
    return *this;
}

JsonObject& JsonObject::text(std::string_view key, std::string_view value) { return member(key, jsonString(value)); }

JsonObject& JsonObject::textOrNull(std::string_view key, std::string_view value) {
    return member(key, value.empty() ? "null" : jsonString(value));
}

JsonObject& JsonObject::number(std::string_view key, std::uint64_t value) { return member(key, std::to_string(value)); }

JsonObject& JsonObject::decimal(std::string_view key, double value, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    return member(key, text);
}

JsonObject& JsonObject::boolean(std::string_view key, bool value) { return member(key, value ? "true" : "false"); }

JsonObject& JsonObject::objects(std::string_view key, const std::vector<JsonObject>& values) {
    std::string json = "[";
    // A size above 1 means that something follows the bracket, so the first object gets no comma;
    // no objects give "[]".
    for (const JsonObject& value : values) json += (json.size() > 1 ? "," : "") + value.str();
    return member(key, json + "]");
}

}  // namespace batch
