/*
 * The doodle pad keeps its drawing in a QImage in device pixels, and each paint copies that image
 * whole onto the widget. Every mouse and paint event first refits the image to the widget's size
 * and pixel ratio. The pen and grid steps then paint into it in widget coordinates and ask for a
 * repaint. The pen reads the pixel under the press before drawing, so each dot turns the
 * background yellow and turns anything else back to the background.
 */
#include "gui/doodle_pad.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "gui/qt_platform.h"
#include "scene/conversions.h"

namespace tessaro {

// For example x = 7.6 rounds to 8 and hits, and 8.5 rounds to 8 as well, while 9.5 rounds to 10
// and misses.
bool GridHit(float x, float y) {
    // The remainder keeps the sign of the dividend: -8 % 8 is 0 as well.
    return RoundHalfEven32(x) % Doodle::GridSize == 0 || RoundHalfEven32(y) % Doodle::GridSize == 0;
}

DoodlePad::DoodlePad(QWidget* parent) : QWidget(parent) {
    // The picture covers every pixel, so Qt need not clear the widget before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button draw the grid too.
    setMouseTracking(true);
    FitPicture();
}

void DoodlePad::FitPicture() {
    const double ratio = devicePixelRatioF();
    const QSize size(std::max(1, qRound(width() * ratio)), std::max(1, qRound(height() * ratio)));
    // With size and ratio unchanged there is nothing to do, so the refit at the top of each event
    // costs only this comparison.
    if (picture_.size() == size && picture_.devicePixelRatio() == ratio) return;
    QImage next(size, QImage::Format_RGB32);
    next.fill(ToQRgb(Colour::DarkBlue));
    next.setDevicePixelRatio(ratio);
    // The old drawing is copied at the top left: a grown pad keeps it and shows the background in
    // the new area, and a shrunk one crops it.
    if (!picture_.isNull()) {
        QPainter painter(&next);
        painter.drawImage(QPointF(0, 0), picture_);
    }
    picture_ = next;
}

std::uint32_t DoodlePad::ReadPixel(float x, float y) const {
    const double ratio = picture_.devicePixelRatio();
    // Widget pixels are scaled by the ratio and floored: at ratio 2, the point (3.7, 1.2) reads
    // device pixel (7, 2).
    const int px = static_cast<int>(std::floor(x * ratio));
    const int py = static_cast<int>(std::floor(y * ratio));
    if (!picture_.valid(px, py)) return Doodle::Outside;
    return FromQRgb(picture_.pixel(px, py));
}

void DoodlePad::PenStep(float x, float y) {
    // The colour is chosen before painting, from the pixel under the dot's centre.
    const std::uint32_t colour = PenColour(ReadPixel(x, y));
    QPainter painter(&picture_);
    // Plain copy: no smoothing, so every pixel is exactly one of the colours.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ToQColor(colour), Doodle::PenWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoint(QPointF(x, y));
    update();
}

void DoodlePad::GridStep(float x, float y) {
    if (!GridHit(x, y)) return;
    QPainter painter(&picture_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ToQColor(Colour::White), Doodle::PenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The box's corner sits at the pointer itself, not at a grid line.
    painter.drawRect(QRectF(x, y, Doodle::GridSize, Doodle::GridSize));
    update();
}

void DoodlePad::mousePressEvent(QMouseEvent* event) {
    // Refitting first means a press straight after a resize draws into a picture of the widget's
    // new size.
    FitPicture();
    penDown_ = true;
    PenStep(static_cast<float>(event->position().x()), static_cast<float>(event->position().y()));
}

void DoodlePad::mouseMoveEvent(QMouseEvent* event) {
    FitPicture();
    const float x = static_cast<float>(event->position().x());
    const float y = static_cast<float>(event->position().y());
    GridStep(x, y);
    if (penDown_) PenStep(x, y);
}

// Only the pen is lifted; moves go on drawing grid boxes.
void DoodlePad::mouseReleaseEvent(QMouseEvent*) { penDown_ = false; }

void DoodlePad::paintEvent(QPaintEvent*) {
    FitPicture();
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), picture_);
}

void DoodlePad::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitPicture();
}

}  // namespace tessaro
