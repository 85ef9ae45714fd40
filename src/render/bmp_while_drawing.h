// A BMP file written while its picture is drawn: each band of pixel rows
// goes to its place in the file as soon as it is final, so that once the
// picture is done little is left to write but the last band and the header.
// The file gets its name only then (OutputFile::Finish); a picture that
// fails leaves nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "render/file_save.h"
#include "render/image.h"
#include "render/picture_file.h"

namespace tessaro {

class BmpWhileDrawing {
public:
    // A file for a width x height picture; `out` must write in place
    // (OutputFile::WritesInPlace). Throws Failure as BmpLayoutOf does.
    BmpWhileDrawing(OutputFile& out, int width, int height);

    // Rows 0 to rows - 1 of `picture` are final. They are written once
    // enough of them have gathered.
    void RowsDone(const Image& picture, int rows);
    // Writes the rest of `picture` and the header, and puts the file in
    // its place. The bytes are those of EncodeBmp(picture). Throws Failure
    // when the picture is not of the size the file was made for.
    void Finish(const Image& picture);

private:
    void WriteRows(const Image& picture, int end);

    OutputFile& out_;
    BmpLayout layout_;
    int written_ = 0;  // rows written so far, from the top
    std::vector<std::uint8_t> band_;
};

}  // namespace tessaro
