// The report window's doodle pad: a dark-blue picture box the mouse draws
// on. A press sets a 10-pixel dot, yellow on the dark blue and dark blue on
// anything else; every move where the rounded x or y is a multiple of 8
// leaves a white 8 x 8 box outline, button or no button.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

#include "render/colour.h"

namespace tessaro {

namespace Doodle {
// What ReadPixel gives outside the pad: no colour at all.
constexpr std::uint32_t Outside = 0xFFFFFFFFu;
constexpr int PenWidth = 10;
constexpr int GridSize = 8;
}  // namespace Doodle

// The pen's colour for a dot over the colour `under`: yellow on the
// background, dark blue (erasing) on anything else.
constexpr std::uint32_t PenColour(std::uint32_t under) {
    return under == Colour::DarkBlue ? Colour::Yellow : Colour::DarkBlue;
}

// True when a move to (x, y) draws a grid box: x or y, rounded half to even,
// is a multiple of 8 (negative multiples too).
bool GridHit(float x, float y);

class DoodlePad : public QWidget {
public:
    explicit DoodlePad(QWidget* parent = nullptr);

    // The colour of the pad at a point in widget pixels, Doodle::Outside
    // beyond its edge.
    std::uint32_t ReadPixel(float x, float y) const;
    const QImage& Picture() const { return picture_; }
    bool PenDown() const { return penDown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PenStep(float x, float y);
    void GridStep(float x, float y);
    void FitPicture();

    QImage picture_;  // device pixels; drawn on in widget pixels
    bool penDown_ = false;
};

}  // namespace tessaro
