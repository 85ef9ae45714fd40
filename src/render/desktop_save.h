// Names and saving of the picture files written to the desktop folder.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "render/image.h"
#include "render/platform.h"

namespace tessaro {

// The highest number a taken name is retried with: stem_9999.BMP.
constexpr int MaxNameNumber = 9999;

// The longest data number part of a name: a file name has at most 255 bytes,
// and the longest around the number is "TessaroNo" "-hhnnss" "_9999" ".BMP".
constexpr std::size_t MaxNamePartBytes = 255 - 25;

// The part of a saved file's name taken from the typed data number, made
// safe: path separators, control characters and ".." become "_", so the
// name can never leave the desktop folder, and a longer text is cut to
// MaxNamePartBytes (between characters), so the name always fits.
std::string SafeNamePart(std::string_view text);

// The stem of a file saved for a data number: "TessaroNo", the number made
// safe, then each of `parts` after a "-": "TessaroNo4711-120000" for a save
// at 12:00:00. The number is cut further when the parts are long, so that
// the name, "_9999" and an extension always fit.
std::string NumberedStem(std::string_view dataNumber, std::initializer_list<std::string_view> parts);

// Saves under folder/stem + ".BMP", or stem_02, stem_03, ... when that name
// is taken: a picture never replaces a file and is written only once, whatever
// the name it gets. Returns the path written; throws Failure when nothing
// could be written.
std::string SaveWithoutReplacing(PictureFiles& files, const Image& picture, const std::string& folder,
                                 const std::string& stem);

// The same as a PNG file with `texts`: stem.png, stem_02.png, ...
std::string SavePngWithoutReplacing(PictureFiles& files, const Image& picture, const std::vector<PictureText>& texts,
                                    const std::string& folder, const std::string& stem);

}  // namespace tessaro
