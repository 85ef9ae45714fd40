// Plain in-memory stand-ins for the render window, clipboard and event loop:
// the headless renderer draws through them, and the tests look into them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "render/platform.h"

namespace tessaro {

// A render window without a screen. Its displayed image is what a window
// would show with nothing covering it; printed text is recorded, not drawn.
class MemoryRenderWindow : public RenderWindow {
public:
    struct PrintedLine {
        double x, y;
        std::string text;
    };

    // A fixed client size ignores Resize (the renderer's --window option).
    void FixSize(PixelSize size);

    void Resize(PixelSize clientSize) override;
    void MoveTo(int x, int y) override { position_ = {x, y}; }
    void Show() override { shown_ = true; }
    void Hide() override { shown_ = false; }
    void Repaint() override {}
    void Focus() override {}
    void SetTopmost(bool on) override { topmost_ = on; }
    double ClientWidth() const override { return size_.width; }
    double ClientHeight() const override { return size_.height; }

    void ClearSurface() override;
    void PaintPixels(int x, int y, int width, int height, const std::uint32_t* pixels,
                     std::ptrdiff_t stride) override;
    void SetFontSize(float points) override { fontPoints_ = points; }
    void SetTextPosition(double x, double y) override { textX_ = x, textY_ = y; }
    void PrintLine(std::string_view text) override;
    void KeepImage(bool on) override { keepImage_ = on; }
    void SetBackground(const Image* picture) override;
    Image Capture() override { return screen_; }
    void SetTimeItem(std::string_view caption) override { timeItem_ = caption; }

    const Image& Screen() const { return screen_; }
    const Image& Kept() const { return kept_; }
    bool Topmost() const { return topmost_; }
    bool Shown() const { return shown_; }
    bool KeepingImage() const { return keepImage_; }
    const std::vector<PrintedLine>& Printed() const { return printed_; }
    const std::string& TimeItem() const { return timeItem_; }
    float FontPoints() const { return fontPoints_; }

private:
    PixelSize size_;
    std::optional<PixelSize> fixedSize_;
    PixelSize position_;
    bool shown_ = false;
    bool topmost_ = false;
    bool keepImage_ = false;
    Image screen_;
    Image kept_;
    std::optional<Image> background_;
    float fontPoints_ = 9;
    double textX_ = 0, textY_ = 0;
    std::vector<PrintedLine> printed_;
    std::string timeItem_;
};

class MemoryClipboard : public Clipboard {
public:
    void Clear() override { image_.reset(); }
    void SetImage(const Image& image) override { image_ = image; }
    std::optional<Image> GetImage() override { return image_; }

private:
    std::optional<Image> image_;
};

class NoEvents : public EventPump {
public:
    void ProcessEvents() override {}
};

}  // namespace tessaro
