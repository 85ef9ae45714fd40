// The desktop program's own command line: each option's names and the
// values it takes. The program's start reads its options by them (the Qt
// layer adds each one's help, in the program's language), and its shell
// completion offers them. Besides its options the program takes one file to
// open: a PNG it wrote or a scene dump.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "program/texts.h"

namespace tessaro {

struct DesktopOption {
    std::string_view name;                     // the long name, written "--name"
    std::string_view letters;                  // the one-letter names, each written "-x"
    std::span<const std::string_view> values;  // what the option takes; empty for an option without a value
};

// --help, --version and --lang, in the order --help lists them.
std::span<const DesktopOption> DesktopOptions();

// The option called `name`; throws std::logic_error for a name it has not.
const DesktopOption& DesktopOptionNamed(std::string_view name);

// The codes --lang takes, in the order it lists them: "ja", "en".
std::span<const std::string_view> LanguageCodes();
std::optional<Language> LanguageOfCode(std::string_view code);

}  // namespace tessaro
