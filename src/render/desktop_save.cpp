#include "render/desktop_save.h"

#include <algorithm>

#include "scene/conversions.h"

namespace tessaro {

namespace {

// Cuts `text` to at most `bytes`, never inside a UTF-8 sequence: backs off
// over its continuation bytes to the byte that leads it.
void CutBetweenCharacters(std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
    text.resize(end);
}

}  // namespace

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
    CutBetweenCharacters(safe, MaxNamePartBytes);
    return safe;
}

std::string NumberedStem(std::string_view dataNumber, std::initializer_list<std::string_view> parts) {
    constexpr std::string_view prefix = "TessaroNo";
    std::string tail;
    for (std::string_view part : parts) (tail += '-') += part;
    // A name has at most 255 bytes; "_9999" and ".BMP" or ".png" follow.
    constexpr std::size_t nameBytes = 255 - 9;
    std::string number = SafeNamePart(dataNumber);
    CutBetweenCharacters(number, nameBytes - std::min(nameBytes, prefix.size() + tail.size()));
    return std::string(prefix) + number + tail;
}

namespace {

// folder/stem + extension, then stem_02, stem_03, ... up to MaxNameNumber:
// two digits at least, so that the names of a series taken in one second
// (stem, stem_02 ... stem_10) sort in the order they were saved.
std::function<std::string(int n)> FreeNames(const Image& picture, const std::string& folder, const std::string& stem,
                                            const std::string& extension) {
    if (picture.Empty()) throw Failure("there is no picture to save");
    const std::string base = folder.empty() || folder.back() == '/' ? folder + stem : folder + "/" + stem;
    return [base, extension](int n) -> std::string {
        if (n == 1) return base + extension;
        if (n <= MaxNameNumber) return base + (n < 10 ? "_0" : "_") + std::to_string(n) + extension;
        return {};
    };
}

}  // namespace

std::string SaveWithoutReplacing(PictureFiles& files, const Image& picture, const std::string& folder,
                                 const std::string& stem) {
    return files.SaveNewBmp(picture, FreeNames(picture, folder, stem, ".BMP"));
}

std::string SavePngWithoutReplacing(PictureFiles& files, const Image& picture, const std::vector<PictureText>& texts,
                                    const std::string& folder, const std::string& stem) {
    return files.SaveNewPng(picture, texts, FreeNames(picture, folder, stem, ".png"));
}

}  // namespace tessaro
