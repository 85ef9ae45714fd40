/*
 * Builds tessaro-render's options from a recipe and quotes words for a POSIX shell. CommandLine
 * puts the program name first, then the recipe's options, then any extra words. ShellLine quotes
 * each word and joins them with single blanks. Each word takes the lightest form that reads back
 * unchanged: bare, in single quotes, or $'...'.
 */
#include "program/command_line.h"

#include <cstdio>

#include "scene/conversions.h"
#include "scene/random_source.h"

namespace tessaro {

namespace {

// Characters no shell treats specially; an empty word is never bare and comes out as ''.
bool Bare(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

// Whether the byte at `i` would stand as it is inside single quotes on a
// terminal: printable ASCII or a whole UTF-8 character that is not a C1
// control. Returns its length, or 0.
std::size_t QuotableAt(std::string_view word, std::size_t i) {
    const auto u = static_cast<unsigned char>(word[i]);
    // Within ASCII, only printable bytes pass, so tab, newline and DEL force the $'...' form.
    if (u < 0x80) return u >= 0x20 && u != 0x7F ? 1 : 0;
    const std::size_t length = Utf8SequenceLength(word, i);
    // U+0080..U+009F, the C1 controls, are C2 80..C2 9F.
    if (length == 2 && u == 0xC2 && static_cast<unsigned char>(word[i + 1]) < 0xA0) return 0;
    return length;
}

}  // namespace

std::vector<std::string> RecipeArguments(const Recipe& recipe) {
    std::vector<std::string> args{"--data=" + recipe.dataNumber};
    for (const ListKeyword& keyword : ListKeywords())
        args.push_back("--" + std::string(keyword.name) + "=" + KeywordValue(recipe, keyword));
    for (const SwitchKeyword& s : SwitchKeywords())
        if (!(recipe.switches.*s.member)) args.emplace_back(s.offOption);
    args.push_back("--window=" + SizeText(recipe.window));
    if (recipe.samples > 1) args.push_back("--samples=" + std::to_string(recipe.samples));
    if (recipe.seed) args.push_back("--seed=" + SeedText(*recipe.seed));
    if (recipe.component) args.push_back("--component=" + std::string(ComponentName(*recipe.component)));
    return args;
}

std::string ShellWord(std::string_view word) {
    if (!word.empty() && std::all_of(word.begin(), word.end(), Bare)) return std::string(word);
    bool quotable = true;
    for (std::size_t i = 0; i < word.size() && quotable;) {
        const std::size_t length = QuotableAt(word, i);
        quotable = length > 0;
        i += length;
    }
    if (quotable) {
        std::string quoted = "'";
        // Inside single quotes nothing is special, so a quote closes the string, is escaped, and
        // reopens it: it's becomes 'it'\''s'.
        for (char c : word) quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
        return quoted + "'";
    }
    std::string quoted = "$'";
    for (std::size_t i = 0; i < word.size();) {
        const std::size_t length = QuotableAt(word, i);
        if (length == 0) {
            char escaped[8];
            // Each byte that cannot stand goes alone as \xNN, so a newline becomes \x0A and the
            // command stays on one line.
            std::snprintf(escaped, sizeof escaped, "\\x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(word[i])));
            quoted += escaped;
            ++i;
            continue;
        }
        // Inside $'...' a backslash and a quote act as escapes, so each is preceded by a
        // backslash.
        if (word[i] == '\'' || word[i] == '\\') quoted += '\\';
        // A whole UTF-8 sequence is copied as it is, so readable non-ASCII text stays readable.
        quoted.append(word, i, length);
        i += length;
    }
    return quoted + "'";
}

std::string ShellLine(std::span<const std::string> words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        line += ShellWord(word);
    }
    return line;
}

std::string CommandLine(const Recipe& recipe, std::span<const std::string> extra) {
    std::vector<std::string> words{"tessaro-render"};
    for (std::string& arg : RecipeArguments(recipe)) words.push_back(std::move(arg));
    words.insert(words.end(), extra.begin(), extra.end());
    return ShellLine(words);
}

}  // namespace tessaro
