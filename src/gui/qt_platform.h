// The platform pieces that need Qt but no window of their own: the system
// clipboard, the event pump the job yields through, and the conversion
// between the core's pictures and QImage.
#pragma once

#include <QImage>
#include <QRgb>

#include "gui/design_units.h"
#include "render/platform.h"

namespace tessaro {

// An opaque 32-bit QImage of the picture, device pixel ratio 1.
QImage ToQImage(const Image& picture);
// The picture of any QImage (alpha is dropped); a null image gives an empty one.
Image FromQImage(const QImage& image);

class QtClipboard : public Clipboard {
public:
    void Clear() override;
    void SetImage(const Image& image) override;
    // None when the clipboard holds no picture or cannot be reached.
    std::optional<Image> GetImage() override;
};

class QtEventPump : public EventPump {
public:
    void ProcessEvents() override;
};

}  // namespace tessaro
