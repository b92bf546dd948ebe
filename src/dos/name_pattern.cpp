#include "dos/dos_name.h"

#include "dos/ascii_case.h"

namespace dos {

namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kTemplateLength = 11;


// Copies one field of a pattern into the template: at most `width` characters,
// '*' filling the rest of the field with '?' and ending the field. A dot ends
// the field too, as it ends a name when DOS parses one.
void fillField(std::string_view field, char* out, std::size_t width) {
    for (std::size_t i = 0; i < field.size() && i < width && field[i] != '.'; ++i) {
        if (field[i] == '*') {
            for (std::size_t k = i; k < width; ++k) out[k] = '?';
            return;
        }
        out[i] = toUpperAscii(field[i]);
    }
}

// The 11-byte, blank-padded form of a name as a directory entry stores it.
std::array<char, kTemplateLength> entryForm(std::string_view name) {
    std::array<char, kTemplateLength> form;
    form.fill(' ');
    if (name == "." || name == "..") {
        for (std::size_t i = 0; i < name.size(); ++i) form[i] = '.';
        return form;
    }
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    for (std::size_t i = 0; i < base.size() && i < kBaseLength; ++i) form[i] = toUpperAscii(base[i]);
    for (std::size_t i = 0; i < extension.size() && i < 3; ++i) form[kBaseLength + i] = toUpperAscii(extension[i]);
    return form;
}

}  // namespace

NamePattern::NamePattern(std::string_view pattern) {
    template_.fill(' ');
    const std::size_t dot = pattern.find('.');
    fillField(pattern.substr(0, dot), template_.data(), kBaseLength);
    if (dot != std::string_view::npos) fillField(pattern.substr(dot + 1), template_.data() + kBaseLength, 3);
}

bool NamePattern::matches(std::string_view dosName) const {
    const auto form = entryForm(dosName);
    for (std::size_t i = 0; i < kTemplateLength; ++i) {
        if (template_[i] != '?' && template_[i] != form[i]) return false;
    }
    return true;
}

}  // namespace dos
