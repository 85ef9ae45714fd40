// Writes the manual pages of both programs into a folder:
// make_man_page VERSION FOLDER makes FOLDER/tessaro-render.1 and
// FOLDER/tessaro.1.
#include <cstdio>
#include <exception>
#include <string>

#include "options.h"
#include "render/file_save.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_man_page VERSION FOLDER\n");
        return 2;
    }
    const std::string folder = argv[2];
    try {
        tessaro::SaveFile(folder + "/tessaro-render.1", tessaro::ManPage(argv[1]));
        tessaro::SaveFile(folder + "/tessaro.1", tessaro::DesktopManPage(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_man_page: %s\n", e.what());
        return 1;
    }
    return 0;
}
