// Writes the manual page of tessaro-render: make_man_page VERSION FILE.
#include <cstdio>
#include <exception>
#include <string>

#include "options.h"
#include "render/file_save.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_man_page VERSION FILE\n");
        return 2;
    }
    try {
        tessaro::SaveFile(argv[2], tessaro::ManPage(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_man_page: %s\n", e.what());
        return 1;
    }
    return 0;
}
