// The render window: a borderless tool window that shows the surface the
// render job paints on, and turns double-clicks, ESC and the right button
// into the window's commands; a finished picture can be dragged out of it.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QProxyStyle>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/accessibility.h"
#include "gui/probe_window.h"
#include "program/render_commands.h"
#include "render/platform.h"

class QMenu;
class QMimeData;

namespace tessaro {


// The menu's time item only tells the remaining time: it is drawn like a
// disabled item, yet choosing it is allowed (and does nothing).
class TimeItemStyle : public QProxyStyle {
public:
    void SetTimeCaption(const QString& caption) { timeCaption_ = caption; }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    QString timeCaption_;
};

// Fills `menu` with the popup menu's items; each action carries its item's
// name as data. Separators are items with the caption "-".
void BuildPopupMenu(QMenu& menu, const std::vector<MenuItem>& items);

class RenderWindowWidget : public FrameWindow, public RenderWindow, public ProgressSource {
    Q_DECLARE_TR_FUNCTIONS(RenderWindowWidget)

public:
    RenderWindowWidget();
    ~RenderWindowWidget() override;

    // The handlers events go to; null detaches the window.
    void Attach(RenderCommands* commands) { commands_ = commands; }
    // A window brought back above this one whenever this one is clicked or
    // activated while no picture is being drawn: a finished picture as large
    // as the screen, raised by the click, would otherwise bury it.
    void KeepReachable(QWidget* window) { reachable_ = window; }

    // RenderWindow. Sizes, positions and drawing coordinates are device
    // pixels, so a picture is sharp on a scaled screen.
    void Resize(PixelSize clientSize) override;
    void MoveTo(int x, int y) override;
    void Show() override;
    void Hide() override { hide(); }
    void Repaint() override;
    void Focus() override;
    void SetTopmost(bool on) override;
    double ClientWidth() const override;
    double ClientHeight() const override;

    void ClearSurface() override;
    void PaintPixels(int x, int y, int width, int height, const std::uint32_t* pixels,
                     std::ptrdiff_t stride) override;
    void SetFontSize(float points) override;
    void SetTextPosition(double x, double y) override;
    void PrintLine(std::string_view text) override;
    void KeepImage(bool on) override { keepImage_ = on; }
    void SetBackground(const Image* picture) override;
    Image Capture() override;
    void SetTimeItem(std::string_view caption) override;
    void SetProgress(int done, int total) override;
    int ProgressPercent() const override { return progressPercent_; }

    // Opens the probe on the device pixel `pixel` of the finished
    // picture; nothing when the window no longer shows one. The probe
    // opened last, while it is open.
    ProbeWindow* ProbePoint(QPoint pixel);
    ProbeWindow* Probe() const { return probe_; }

    // What a drag out of the window carries: the finished picture the
    // window shows and, once it was saved to a file still there, that
    // file's address (text/uri-list), as file managers and editors take it.
    // Null when the window shows no finished picture.
    std::unique_ptr<QMimeData> PictureDragData() const;

    const QImage& Surface() const { return surface_; }
    const QString& TimeItem() const { return timeItem_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The left button pressed and moved past the start distance drags the
    // finished picture out; a press alone does what it did.
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The handlers while the program runs; null once the parameter window
    // has closed.
    RenderCommands* Live() const;
    // Starts a job from the event loop, never nested in the event that
    // showed or activated the window.
    void QueueActivation();
    // `pixel`: the device pixel under the click.
    void OpenPopupMenu(const QPoint& globalPosition, QPoint pixel);
    void QueuePopupMenu(QPoint globalPosition, QPoint pixel);
    QPoint DevicePixel(QPointF position) const;
    // Runs the drag of the finished picture, if the window shows one.
    void DragPicture();
    void BringBackReachable();
    // Makes the surface match the window's device size, keeping what fits.
    void FitSurface();
    void Clear(QImage& image) const;
    // Repaints the changed device rectangle at the next event dispatch.
    void Touch(const QRect& deviceRect);

    RenderCommands* commands_ = nullptr;
    QPointer<QWidget> reachable_;
    QImage surface_;  // what the window displays, in device pixels
    std::optional<QImage> background_;
    bool keepImage_ = false;
    QFont font_;
    double textX_ = 0;
    double textY_ = 0;
    QString timeItem_;
    QRect dirty_;
    bool updateQueued_ = false;
    bool activationQueued_ = false;
    int progressPercent_ = 0;
    QElapsedTimer progressTold_;  // since assistive technology last heard of the progress
    std::unique_ptr<TimeItemStyle> menuStyle_;
    QPointer<ProbeWindow> probe_;
    // Where the left button went down, while it is down and no drag has
    // started from it.
    std::optional<QPointF> dragFrom_;
};

}  // namespace tessaro
