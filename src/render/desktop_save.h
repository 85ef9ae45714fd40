// Names and saving of the picture files written to the desktop folder.
#pragma once

#include <string>
#include <string_view>

#include "render/image.h"
#include "render/platform.h"

namespace tessaro {

// The part of a saved file's name taken from the typed data number, made
// safe: path separators, control characters and ".." become "_", so the
// name can never leave the desktop folder.
std::string SafeNamePart(std::string_view text);

// Saves under folder/stem + ".BMP", or stem_2, stem_3, ... when that name is
// taken: a picture never replaces a file. Returns the path written; throws
// Failure when nothing could be written.
std::string SaveWithoutReplacing(PictureFiles& files, const Image& picture, const std::string& folder,
                                 const std::string& stem);

}  // namespace tessaro
