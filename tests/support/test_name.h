// Readable names for parameterised cases: letters and digits kept, every
// other run of characters turned into one underscore, the row number in front
// so that names stay unique.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace tessaro::test {

inline std::string CaseName(std::size_t index, std::string_view text) {
    std::string name(1, 'r');
    name += std::to_string(index);
    name += '_';
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
        else if (name.back() != '_') name += '_';
    }
    while (name.back() == '_') name.pop_back();
    return name;
}

}  // namespace tessaro::test
