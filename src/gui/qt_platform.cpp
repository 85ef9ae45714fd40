#include "gui/qt_platform.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace tessaro {

QImage ToQImage(const Image& picture) {
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.Width(); ++x) line[x] = ToQRgb(picture.At(x, y));
    }
    return image;
}

Image FromQImage(const QImage& image) {
    if (image.isNull()) return {};
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    Image picture(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) picture.Set(x, y, FromQRgb(line[x]));
    }
    return picture;
}

// The clipboard belongs to the desktop, which may refuse it or hand back
// nothing at all: none of that is allowed to reach the picture, so every
// call settles for doing nothing.
void QtClipboard::Clear() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
}

void QtClipboard::SetImage(const Image& image) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(ToQImage(image));
}

std::optional<Image> QtClipboard::GetImage() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return std::nullopt;
    const QImage image = clipboard->image();
    if (image.isNull()) return std::nullopt;
    return FromQImage(image);
}

void QtEventPump::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace tessaro
