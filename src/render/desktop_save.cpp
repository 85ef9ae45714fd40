#include "render/desktop_save.h"

#include "scene/conversions.h"

namespace tessaro {

std::string SafeNamePart(std::string_view text) {
    std::string safe;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '.' && i + 1 < text.size() && text[i + 1] == '.') {
            safe += '_';
            ++i;
        } else if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
            safe += '_';
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

std::string SaveWithoutReplacing(PictureFiles& files, const Image& picture, const std::string& folder,
                                 const std::string& stem) {
    if (picture.Empty()) throw Failure("there is no picture to save");
    const std::string base = folder.empty() || folder.back() == '/' ? folder + stem : folder + "/" + stem;
    for (int n = 1; n <= 9999; ++n) {
        const std::string path = n == 1 ? base + ".BMP" : base + "_" + std::to_string(n) + ".BMP";
        if (files.SaveNewBmp(picture, path)) return path;
    }
    throw Failure("no free file name for " + base + ".BMP");
}

}  // namespace tessaro
