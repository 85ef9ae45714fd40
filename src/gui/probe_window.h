// The probe: a window that looks into one pixel of a finished picture.
// It shows the pixel's story (every step the tracer took for it), a
// magnified view of the pixels around it, the picture with the ray's path
// drawn over it, and buttons that switch the picture between the plain one
// and the pictures of its light terms, drawn on worker threads.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "program/render_commands.h"
#include "render/component_picture.h"
#include "tracer/explain.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tessaro {

class ProbeWindow : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(ProbeWindow)

public:
    // Looks into pixel (px, py) of `picture` (clamped into it); component
    // pictures are drawn on `threads` threads (< 1: one per core).
    ProbeWindow(ProbedPicture picture, int px, int py, int threads = 0, QWidget* parent = nullptr);
    ~ProbeWindow() override;
    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;

    const PixelStory& Story() const { return story_; }
    // The story as the window shows it, and its one-line summary: the
    // object hit and the pixel's components.
    QString StoryText() const;
    QString Summary() const;

    // Shows the plain picture (nothing) or a component's picture, drawing
    // it first on the worker threads when it is not drawn yet.
    void ShowPicture(std::optional<Component> component);
    // A component picture is being drawn.
    bool Drawing() const { return drawing_.has_value(); }
    // The picture shown now, and which.
    const QImage& Shown() const { return shown_; }
    std::optional<Component> ShownComponent() const { return shownComponent_; }
    // The ray's path in picture coordinates: the pixel, then each hit that
    // lies in view.
    const std::vector<QPointF>& Path() const { return path_; }
    QPushButton& PictureButton(std::optional<Component> component);

private:
    class PictureView;
    class Magnifier;

    void BuildPath();
    void Finished(Component component, QImage image);
    void StopDrawing();

    ProbedPicture picture_;
    int px_ = 0, py_ = 0;
    int threads_ = 0;
    PixelStory story_;
    QImage plain_;
    std::map<Component, QImage> drawn_;
    QImage shown_;
    std::optional<Component> shownComponent_;
    std::optional<Component> drawing_;
    std::vector<QPointF> path_;
    std::jthread worker_;

    PictureView* view_ = nullptr;
    Magnifier* magnifier_ = nullptr;
    QPlainTextEdit* storyText_ = nullptr;
    QLabel* summary_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::map<int, QPushButton*> buttons_;  // -1: the plain picture
};

}  // namespace tessaro
