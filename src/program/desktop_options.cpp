/*
 * Holds the desktop program's option table and the language codes that --lang takes, as constant
 * arrays whose spans the lookup functions hand out. The codes array is built from the language
 * table, so both keep one order.
 */
#include "program/desktop_options.h"

#include <stdexcept>
#include <string>

namespace tessaro {

namespace {

struct CodedLanguage {
    std::string_view code;
    Language language;
};
constexpr CodedLanguage Languages[] = {{"ja", Language::Japanese}, {"en", Language::English}};
// Each code is read from Languages by index, so a third language needs an entry here too; the
// static_assert catches a size mismatch.
constexpr std::string_view Codes[] = {Languages[0].code, Languages[1].code};
static_assert(std::size(Codes) == std::size(Languages));

// -V as tessaro-render has it, beside the toolkit's usual -v.
constexpr DesktopOption Options[] = {
    {"help", "h", {}},
    {"version", "vV", {}},
    {"lang", "", Codes},
};

}  // namespace

std::span<const DesktopOption> DesktopOptions() { return Options; }

const DesktopOption& DesktopOptionNamed(std::string_view name) {
    for (const DesktopOption& option : Options)
        if (option.name == name) return option;
    throw std::logic_error("the desktop program has no option --" + std::string(name));
}

std::span<const std::string_view> LanguageCodes() { return Codes; }

std::optional<Language> LanguageOfCode(std::string_view code) {
    for (const CodedLanguage& language : Languages)
        if (language.code == code) return language.language;
    return std::nullopt;
}

}  // namespace tessaro
