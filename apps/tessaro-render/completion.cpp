// The completion scripts, written from the options of each program. Every
// word goes through ShellWord, which all three shells read back as it is.
#include "completion.h"

#include <algorithm>
#include <string_view>

#include "option_table.h"
#include "program/choice_lists.h"
#include "program/command_line.h"
#include "program/desktop_options.h"

namespace tessaro {

namespace {

// A count is offered number by number up to this many; a longer list (the
// threads) would only fill the screen.
constexpr int LongestOfferedCount = 16;

// Returns the choice code of each value of the list, in the list's order.
std::vector<std::string> Codes(int list) {
    std::vector<std::string> codes;
    for (std::size_t choice = 0; choice < ListValues(list).size(); ++choice)
        codes.push_back(ChoiceCode(list, static_cast<int>(choice)));
    return codes;
}

// The help up to its first "; " or ": ": what the option is, without how.
std::string Summary(std::string_view help) {
    // A separator that is missing gives npos, which is the largest value, so std::min picks
    // whichever separator comes first. With neither present, the whole help is kept; "Picture
    // size: W x H; ..." gives "Picture size".
    return std::string(help.substr(0, std::min(help.find("; "), help.find(": "))));
}

// Maps an option's kind to what a shell offers. Kinds whose values no list holds (data, range,
// shard, seed, size, point) keep Takes::Anything.
CompletedOption Completed(const OptionDef& def) {
    CompletedOption option{.name = std::string(def.name),
                           .letters = def.shortName != 0 ? std::string(1, def.shortName) : std::string(),
                           .summary = Summary(def.help),
                           .valueName = std::string(ValueName(def)),
                           .takes = Takes::Anything};
    switch (def.kind) {
        case Kind::Flag:
        case Kind::Switch: option.takes = Takes::Nothing; break;
        case Kind::List: {
            const ListKeyword& keyword = KeywordOf(def);
            // A keyword over one list takes a single word. Over several lists it takes
            // comma-separated parts, one code list for each place.
            option.takes = keyword.count == 1 ? Takes::Words : Takes::Parts;
            if (keyword.count == 1) option.words = Codes(keyword.lists[0]);
            else
                for (int i = 0; i < keyword.count; ++i)
                    option.parts.push_back(Codes(keyword.lists[static_cast<std::size_t>(i)]));
            break;
        }
        case Kind::Format:
            option.takes = Takes::Words;
            for (PictureFormat format : {PictureFormat::Bmp, PictureFormat::Png})
                option.words.emplace_back(FormatName(format));
            break;
        case Kind::Choice:
            option.takes = Takes::Words;
            for (std::string_view word : ChoiceWords(def)) option.words.emplace_back(word);
            break;
        case Kind::Component:
            option.takes = Takes::Words;
            for (Component component : Components) option.words.emplace_back(ComponentName(component));
            break;
        case Kind::Count:
            // Counts above LongestOfferedCount keep Takes::Anything, so no numbers are offered.
            if (def.maxCount > LongestOfferedCount) break;
            option.takes = Takes::Words;
            for (int n = 1; n <= def.maxCount; ++n) option.words.push_back(std::to_string(n));
            break;
        // Only a path whose value name is "DIR" completes folders; every other path completes
        // files.
        case Kind::Path: option.takes = def.valueName == "DIR" ? Takes::Folder : Takes::File; break;
        case Kind::Data:
        case Kind::DataRange:
        case Kind::Shard:
        case Kind::Seed:
        case Kind::Size:
        case Kind::Point: break;
    }
    return option;
}

// "_tessaro_render": a shell function's name, `prefix` and the program's
// name, its dashes as underscores.
std::string FunctionName(std::string prefix, const std::string& program) {
    // Dashes become underscores: the prefix "_" with "tessaro-render" gives "_tessaro_render".
    for (char c : program) prefix += c == '-' ? '_' : c;
    return prefix;
}

std::string Joined(const std::vector<std::string>& words, std::string_view between = " ") {
    std::string text;
    // The separator goes before every word except the first: {"a","b"} with "|" gives "a|b".
    for (const std::string& word : words) (text += text.empty() ? "" : between) += word;
    return text;
}

bool HasParts(const CompletedProgram& program) {
    return std::any_of(program.options.begin(), program.options.end(),
                       [](const CompletedOption& option) { return option.takes == Takes::Parts; });
}

// "-o|--out", as a case pattern of bash.
std::string Patterns(const CompletedOption& option) {
    std::string patterns;
    // Letters "o" and name "out" give "-o|--out"; with no letters the result is just "--out".
    for (char letter : option.letters) patterns += std::string{'-', letter} + "|";
    return patterns + "--" + option.name;
}

}  // namespace

CompletedProgram RendererCompletion() {
    CompletedProgram program{.name = "tessaro-render"};
    for (const OptionDef& def : OptionTable()) program.options.push_back(Completed(def));
    return program;
}

CompletedProgram DesktopCompletion() {
    CompletedProgram program{.name = "tessaro", .opensFiles = true};
    for (const DesktopOption& desktop : DesktopOptions()) {
        CompletedOption option{.name = std::string(desktop.name), .letters = std::string(desktop.letters)};
        for (std::string_view value : desktop.values) option.words.emplace_back(value);
        // The desktop option's value name lists its values, such as "a|b"; it is empty when the
        // option takes no value.
        option.valueName = Joined(option.words, "|");
        option.takes = option.words.empty() ? Takes::Nothing : Takes::Words;
        program.options.push_back(option);
    }
    return program;
}

std::string BashCompletion(const CompletedProgram& program) {
    const std::string function = FunctionName("_", program.name);
    std::string text = "# bash completion for " + program.name + ", made from its options when it was built.\n\n";
    // The parts helper is written only when some option needs it. Counting the commas already
    // typed picks list n. While n is not the last place, a comma follows the completed word and no
    // space is added.
    if (HasParts(program))
        text +=
            "# A value of comma-separated parts: the part after the last comma from the\n"
            "# list of its place, a comma after each but the last.\n" +
            function + "_parts()\n" +
            "{\n"
            "    local cur=$1 typed=${1%\"${1##*,}\"}\n"
            "    shift\n"
            "    local commas=${typed//[!,]/}\n"
            "    local n=${#commas} lists=(\"$@\")\n"
            "    (( n < ${#lists[@]} )) || return 0\n"
            "    if (( n + 1 < ${#lists[@]} )); then\n"
            "        compopt -o nospace 2>/dev/null\n"
            "        mapfile -t COMPREPLY < <(compgen -P \"$typed\" -S , -W \"${lists[n]}\" -- \"${cur##*,}\")\n"
            "    else\n"
            "        mapfile -t COMPREPLY < <(compgen -P \"$typed\" -W \"${lists[n]}\" -- \"${cur##*,}\")\n"
            "    fi\n"
            "}\n\n";
    // The "=" handling is needed because bash splits --opt=VALUE into three words. Without it,
    // prev would be "=" and no case arm would match.
    text += function + "()\n" +
            "{\n"
            "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
            "    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
            "    # Bash parts --opt=VALUE at the \"=\": the option is the word before it.\n"
            "    if [[ $cur == = ]]; then\n"
            "        cur=\n"
            "    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then\n"
            "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
            "    fi\n"
            "    COMPREPLY=()\n"
            "    case $prev in\n";
    const std::string files = "compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen ";
    for (const CompletedOption& option : program.options) {
        std::string action;
        switch (option.takes) {
            // A flag gets no case arm, so a word after it falls through to the list of option
            // names.
            case Takes::Nothing: continue;
            // Takes::Anything leaves the action empty, so its arm only returns and offers nothing.
            case Takes::Anything: break;
            case Takes::Words:
                action = "mapfile -t COMPREPLY < <(compgen -W " + ShellWord(Joined(option.words)) + " -- \"$cur\")";
                break;
            case Takes::Parts:
                action = function + "_parts \"$cur\"";
                // Each part's list is passed as one quoted argument, which becomes lists[i] in the
                // helper.
                for (const std::vector<std::string>& part : option.parts) (action += ' ') += ShellWord(Joined(part));
                break;
            case Takes::File: action = files + "-f -- \"$cur\")"; break;
            case Takes::Folder: action = files + "-d -- \"$cur\")"; break;
        }
        // An arm such as "-o|--out) <action>; return 0 ;;" stops at the option, so the default
        // below never runs for it.
        text += "        " + Patterns(option) + ") " + (action.empty() ? "" : action + "; ") + "return 0 ;;\n";
    }
    std::vector<std::string> names;
    for (const CompletedOption& option : program.options) names.push_back("--" + option.name);
    text += "    esac\n";
    // For a program that opens files, a word not starting with a dash completes file names before
    // the option names are offered.
    if (program.opensFiles)
        text += "    if [[ $cur != -* ]]; then\n        " + files + "-f -- \"$cur\")\n        return 0\n    fi\n";
    // The default arm offers every long name, so short letters are never offered on their own.
    text += "    mapfile -t COMPREPLY < <(compgen -W " + ShellWord(Joined(names)) + " -- \"$cur\")\n}\n\n";
    return text + "complete -F " + function + " " + program.name + "\n";
}

namespace {

// A text inside the brackets or after the colons of a zsh option description (_arguments).
std::string ZshDescriptionText(std::string_view text) {
    // Escapes backslash, brackets and colon, which zsh's option specs would otherwise read as
    // syntax.
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '[' || c == ']' || c == ':') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string ZshCompletion(const CompletedProgram& program) {
    const std::string function = FunctionName("_", program.name);
    std::string text = "#compdef " + program.name + "\n# zsh completion for " + program.name +
                       ", made from its options when it was built.\n\n";
    if (HasParts(program))
        text +=
            "# A value of comma-separated parts: the part after the last comma from the\n"
            "# list of its place, a comma after each but the last.\n"
            "(( $+functions[" +
            function + "_parts] )) ||\n" + function +
            "_parts() {\n"
            "  local typed=${PREFIX%\"${PREFIX##*,}\"}\n"
            "  local commas=${typed//[^,]/}\n"
            "  local n=${#commas}\n"
            "  (( n < $# )) || return 1\n"
            "  local -a words\n"
            "  words=(${=argv[n+1]})\n"
            "  compset -P '*,'\n"
            "  if (( n + 1 < $# )); then\n"
            "    compadd -S , -- $words\n"
            "  else\n"
            "    compadd -- $words\n"
            "  fi\n"
            "}\n\n";
    // -s lets single-letter options be stacked and -S stops option parsing at "--". The ":" ends
    // _arguments' own options, so the specs that follow are never taken for them.
    text += "_arguments -s -S :";
    for (const CompletedOption& option : program.options) {
        std::string value;
        // A value takes the form ":NAME:action", after the option name and summary.
        if (option.takes != Takes::Nothing) ((value += ':') += ZshDescriptionText(option.valueName)) += ':';
        switch (option.takes) {
            case Takes::Nothing: break;
            // A blank action makes zsh show the value's name without offering any completions.
            case Takes::Anything: value += " "; break;
            case Takes::Words: ((value += '(') += Joined(option.words)) += ')'; break;
            case Takes::Parts:
                // In braces: called as written, without the options
                // _arguments would put before a plain command's own.
                value += "{" + function + "_parts";
                for (const std::vector<std::string>& part : option.parts) value += " \"" + Joined(part) + "\"";
                value += "}";
                break;
            case Takes::File: value += "_files"; break;
            case Takes::Folder: value += "_files -/"; break;
        }
        std::vector<std::string> names;
        for (char letter : option.letters) names.push_back(std::string{'-', letter});
        names.push_back("--" + option.name);
        // With both a letter and a long name, each spec excludes both, so "-o" is not offered
        // again after "--out".
        const std::string exclusive = names.size() > 1 ? (std::string(1, '(') += Joined(names)) += ')' : "";
        const std::string summary =
            option.summary.empty() ? "" : (std::string(1, '[') += ZshDescriptionText(option.summary)) += ']';
        for (const std::string& name : names) {
            // -o+ and --out= take the value in the same word or the next.
            const std::string form = option.takes == Takes::Nothing ? "" : name.size() == 2 ? "+" : "=";
            // The whole spec is quoted as one shell word, so its brackets, parentheses and braces
            // reach _arguments unchanged.
            text += " \\\n  " + ShellWord(exclusive + name + form + summary + value);
        }
    }
    // Any other argument of a program that opens files completes as a file.
    if (program.opensFiles) text += " \\\n  '*:file:_files'";
    return text + "\n";
}

std::string FishCompletion(const CompletedProgram& program) {
    // The fish helper is named with a double underscore, for example "__tessaro_render_parts".
    const std::string function = FunctionName("__", program.name) + "_parts";
    std::string text = "# fish completion for " + program.name + ", made from its options when it was built.\n\n";
    if (HasParts(program))
        text +=
            "# A value of comma-separated parts: the part after the last comma from the\n"
            "# list of its place.\n"
            "function " +
            function +
            "\n"
            "    set -l token (string replace -r -- '^-[^=]*=' '' (commandline -ct))\n"
            "    set -l typed (string match -r -- '^.*,' $token)\n"
            "    set -l n (string length -- (string replace -a -r -- '[^,]' '' \"$typed\"))\n"
            "    test $n -lt (count $argv); or return\n"
            "    for word in (string split ' ' -- $argv[(math $n + 1)])\n"
            "        echo \"$typed$word\"\n"
            "    end\n"
            "end\n\n";
    const std::string command = "complete -c " + program.name;
    // Only an option that takes a file or a folder offers file names.
    if (!program.opensFiles) text += command + " -f\n";
    for (const CompletedOption& option : program.options) {
        std::string line = command;
        // Each one-letter name becomes its own -s; the long name is always given with -l.
        for (char letter : option.letters) line += std::string(" -s ") + letter;
        line += " -l " + option.name;
        switch (option.takes) {
            case Takes::Nothing: break;
            // -x means the option needs a value and no file names are offered for it.
            case Takes::Anything: line += " -x"; break;
            case Takes::Words: line += " -x -a " + ShellWord(Joined(option.words)); break;
            case Takes::Parts: {
                std::string call = "(" + function;
                for (const std::vector<std::string>& part : option.parts) call += " \"" + Joined(part) + "\"";
                // The call is quoted so that fish runs the helper each time it completes, with
                // each part's list as one argument.
                line += " -x -a " + ShellWord(call + ")");
                break;
            }
            // -r -F means the option needs a value and file names are offered for it.
            case Takes::File: line += " -r -F"; break;
            case Takes::Folder: line += " -x -a '(__fish_complete_directories)'"; break;
        }
        // An empty summary leaves out -d, so fish shows no description.
        if (!option.summary.empty()) line += " -d " + ShellWord(option.summary);
        text += line + "\n";
    }
    return text;
}

}  // namespace tessaro
