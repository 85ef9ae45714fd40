// The table of tessaro-render's options, shared by the parser
// (option_table.cpp), the usage text and manual page (usage_text.cpp) and
// the PNG texts (picture_texts.cpp). Each row says how its value is read
// (its kind) and where it goes.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "options.h"

namespace tessaro {

enum class Kind { Data, DataRange, Shard, Seed, List, Triple, Size, Count, Path, Format, Point, Choice, Flag };

struct OptionDef {
    std::string_view name = {};  // without the leading "--"
    char shortName = 0;     // the letter after "-", or 0
    Kind kind = Kind::Flag;
    std::string_view valueName = {};
    std::string_view help = {};
    // Where the value goes, by kind: the lists a List or Triple option
    // selects in; the member a Path, Choice or Count takes; what a Size or a
    // Flag sets. A Choice takes one of the words of its `allowed`, between
    // the bars.
    std::array<int, 3> lists{};
    std::string Options::*path = nullptr;
    int Options::*count = nullptr;
    int maxCount = 0;
    PixelSize& (*size)(Options&) = nullptr;
    void (*flag)(Options&) = nullptr;
    // For Path, Choice and Size, whose rows differ in these: the allowed values and
    // the default as --help shows them.
    std::string_view allowed = {};
    std::string_view byDefault = {};
    // --help lists the allowed values under the option, as it does for lists.
    bool showAllowed = false;
};

// Every option, in the order --help lists them.
std::span<const OptionDef> OptionTable();

// "--name".
std::string Option(const OptionDef& def);
// What the option's value may be, as messages and --help say it.
std::string AllowedFor(const OptionDef& def);

}  // namespace tessaro
