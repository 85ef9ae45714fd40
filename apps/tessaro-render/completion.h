// Shell completion for bash, zsh and fish, written at build time for both
// programs: for tessaro-render from its option table, for the desktop
// program from its options (program/desktop_options.h). Each option offers
// the values its table allows: a list's items, a choice's words, file or
// folder names.
#pragma once

#include <string>
#include <vector>

namespace tessaro {

// What a shell offers after an option.
enum class Takes {
    Nothing,   // the option takes no value
    Anything,  // a value no list holds (a number, a size): nothing is offered
    Words,     // one of `words`
    Parts,     // comma-separated parts, part i one of parts[i]
    File,
    Folder
};

struct CompletedOption {
    std::string name = {};     // the long name, without "--"
    std::string letters = {};  // the one-letter names
    std::string summary = {};  // what the option does in a few words, for zsh and fish; may be empty
    std::string valueName = {};
    Takes takes = Takes::Nothing;
    std::vector<std::string> words = {};
    std::vector<std::vector<std::string>> parts = {};
};

struct CompletedProgram {
    std::string name = {};
    std::vector<CompletedOption> options = {};
    bool opensFiles = false;  // an argument that is no option is a file to open
};

// tessaro-render, from its option table.
CompletedProgram RendererCompletion();
// The desktop program, from its options.
CompletedProgram DesktopCompletion();

// The scripts: for bash, a function `_name` (the name's dashes as
// underscores) bound with `complete -F`; for zsh, an autoloaded `_name`
// file; for fish, its `complete` lines.
std::string BashCompletion(const CompletedProgram& program);
std::string ZshCompletion(const CompletedProgram& program);
std::string FishCompletion(const CompletedProgram& program);

}  // namespace tessaro
