// Writes the shell completion of both programs: make_completions FOLDER puts
// bash/NAME, zsh/_NAME and fish/NAME.fish under FOLDER for tessaro-render and
// tessaro.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "completion.h"
#include "render/file_save.h"

int main(int argc, char** argv) {
    // Takes exactly one argument, the folder; anything else is a usage error with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_completions FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        // create_directories does nothing for folders that already exist, so the program can run
        // again over the same folder.
        for (const char* shell : {"bash", "zsh", "fish"}) std::filesystem::create_directories(folder / shell);
        for (const tessaro::CompletedProgram& program : {tessaro::RendererCompletion(), tessaro::DesktopCompletion()}) {
            tessaro::SaveFile((folder / "bash" / program.name).string(), tessaro::BashCompletion(program));
            tessaro::SaveFile((folder / "zsh" / ("_" + program.name)).string(), tessaro::ZshCompletion(program));
            tessaro::SaveFile((folder / "fish" / (program.name + ".fish")).string(), tessaro::FishCompletion(program));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_completions: %s\n", e.what());
        return 1;
    }
    return 0;
}
