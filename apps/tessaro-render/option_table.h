// The table of tessaro-render's options, shared by the parser
// (option_parser.cpp), the checks of which options go together
// (option_checks.cpp) and the usage text and manual page (usage_text.cpp).
// Each row says how its value is read (its kind) and where it goes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace tessaro {

enum class Kind {
    Data,
    DataRange,
    Shard,
    Seed,
    List,    // a list keyword of the recipe, named as the option is (FindListKeyword)
    Switch,  // an object switch turned off, the option being its offOption (SwitchKeywords)
    Size,
    Count,
    Path,
    Format,
    Point,
    Choice,
    Component,
    Flag
};

struct OptionDef {
    std::string_view name = {};  // without the leading "--"
    char shortName = 0;     // the letter after "-", or 0
    Kind kind = Kind::Flag;
    std::string_view valueName = {};  // for a List, ValueName says it
    std::string_view help = {};
    // Where the value goes, by kind: the member a Path or Choice takes; what
    // a Size, a Count or a Flag sets. A Choice takes one of the words of its
    // `allowed`, between the bars.
    std::string Options::*path = nullptr;
    int& (*count)(Options&) = nullptr;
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

// The row of the long option `name`, or of the short letter; null for none.
const OptionDef* FindDefinition(std::string_view name);
const OptionDef* FindShort(char letter);

// "--name".
std::string Option(const OptionDef& def);
// "N", "X,Y,Z", "FILE": how --help names the option's value.
std::string_view ValueName(const OptionDef& def);
// What the option's value may be, as messages and --help say it.
std::string AllowedFor(const OptionDef& def);
// The words a Choice takes: those of its `allowed`, between the bars.
std::vector<std::string_view> ChoiceWords(const OptionDef& def);

// The recipe's keyword a List row sets, and the switch a Switch row turns off.
const ListKeyword& KeywordOf(const OptionDef& def);
const SwitchKeyword& SwitchOf(const OptionDef& def);

// The most threads -j takes.
inline constexpr int MaxThreads = 1024;
// The data numbers of a batch have at most 15 digits: their texts are plain digits.
inline constexpr std::int64_t MaxRangeNumber = 999'999'999'999'999;
// The most shards a batch is cut into.
inline constexpr std::int64_t MaxShards = 1'000'000;

}  // namespace tessaro
