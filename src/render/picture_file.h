// Picture files: a finished picture as a 24-bit BMP or an 8-bit RGB PNG, and
// saving bytes so that the target is either replaced whole or left alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/image.h"

namespace tessaro {

// An uncompressed 24-bit Windows bitmap: BITMAPINFOHEADER, rows bottom-up,
// blue-green-red, each row padded to a multiple of 4 bytes; 96 dpi.
// Throws Failure for an empty picture or one too large for the format.
std::vector<std::uint8_t> EncodeBmp(const Image& image);

// An 8-bit RGB PNG, not interlaced, every row with filter 0, the image data
// in uncompressed (stored) deflate blocks. Throws Failure for an empty picture.
std::vector<std::uint8_t> EncodePng(const Image& image);

// Writes the picture to `path`: PNG when the name ends in ".png" (any case),
// BMP otherwise. Saved as SaveBytesAtomically does.
void SavePicture(const Image& image, const std::string& path);

// Writes `bytes` to a new temporary file beside `path`, flushes it to the
// disk and renames it over `path`. On any failure the temporary file is
// removed, `path` keeps what it held before, and Failure is thrown with a
// message naming the path and the system's reason.
void SaveBytesAtomically(const std::string& path, std::string_view bytes);

// Writes `bytes` as SaveBytesAtomically does, but never replaces a file:
// when `path` exists, false is returned and nothing is written.
bool SaveBytesAsNewFile(const std::string& path, std::string_view bytes);

// The CRC-32 of PNG chunks and zip files (polynomial 0xEDB88320).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace tessaro
