#include "render/bmp_while_drawing.h"

#include <algorithm>
#include <string_view>

#include "scene/failure.h"

namespace tessaro {

namespace {

// Rows gathered before they are written: a few hundred kilobytes at most,
// few enough writes for the system, a band small enough to stay in cache.
constexpr int BandRows = 64;

std::string_view AsText(const std::vector<std::uint8_t>& bytes, std::size_t size) {
    return {reinterpret_cast<const char*>(bytes.data()), size};
}

}  // namespace

BmpWhileDrawing::BmpWhileDrawing(OutputFile& out, int width, int height)
    : out_(out), layout_(BmpLayoutOf(width, height)) {}

void BmpWhileDrawing::RowsDone(const Image& picture, int rows) {
    rows = std::min(rows, layout_.height);
    if (rows - written_ >= BandRows && picture.Width() == layout_.width && picture.Height() == layout_.height)
        WriteRows(picture, rows);
}

void BmpWhileDrawing::Finish(const Image& picture) {
    if (picture.Width() != layout_.width || picture.Height() != layout_.height)
        throw Failure("the picture changed its size while it was saved");
    WriteRows(picture, layout_.height);
    const std::vector<std::uint8_t> header = BmpHeader(layout_);
    out_.WriteAt(0, AsText(header, header.size()));
    out_.Finish();
}

// Rows written_ .. end - 1, which lie in the file back to back, the last
// of them first.
void BmpWhileDrawing::WriteRows(const Image& picture, int end) {
    if (end <= written_) return;
    const auto rows = static_cast<std::size_t>(end - written_);
    band_.resize(rows * layout_.rowSize);
    for (int y = written_; y < end; ++y)
        PutBmpRow(layout_, picture.Row(y), band_.data() + static_cast<std::size_t>(end - 1 - y) * layout_.rowSize);
    out_.WriteAt(layout_.RowOffset(end - 1), AsText(band_, band_.size()));
    written_ = end;
}

}  // namespace tessaro
