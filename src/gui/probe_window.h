// The probe: a window that looks into one pixel of a finished picture.
// It shows the pixel's story (every step the tracer took for it), a
// magnified view of the pixels around it, the picture with the ray's path
// drawn over it, and buttons that switch the picture between the plain one
// and the pictures of its light terms, drawn on worker threads.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "gui/accessibility.h"
#include "program/render_commands.h"
#include "render/component_picture.h"
#include "tracer/explain.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tessaro {

class ProbeWindow : public FrameWindow {
    Q_DECLARE_TR_FUNCTIONS(ProbeWindow)

public:
    // Draws a term's picture on a worker thread, as DrawComponent does:
    // (source, term, threads, progress, stop).
    using Drawer = std::function<std::optional<ComponentPicture>(
        const ComponentSource&, Component, int, const std::function<void(int, int)>&, std::stop_token)>;

    // Looks into pixel (px, py) of `picture` (clamped into it); component
    // pictures are drawn on `threads` threads (< 1: DefaultThreadCount()).
    ProbeWindow(ProbedPicture picture, int px, int py, int threads = 0, QWidget* parent = nullptr);
    ~ProbeWindow() override;
    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;

    const PixelStory& Story() const { return story_; }
    // The story as the window shows it, and its one-line summary: the
    // object hit and the pixel's components.
    QString StoryText() const;
    QString Summary() const;

    // Shows the plain picture (nothing) or a component's picture. A term not
    // drawn yet is drawn first on a worker thread; the picture shown, and
    // the button checked, stay as they are until it is back. A request
    // replaces the drawing under way, whose result is then dropped.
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
    // What the window says of a term's picture: being drawn, or why it
    // could not be; empty otherwise.
    QString Status() const;
    // Draws the terms' pictures with `drawer` instead of DrawComponent
    // (tests hold a drawing back with it).
    void DrawWith(Drawer drawer) { drawer_ = std::move(drawer); }

private:
    class PictureView;
    class Magnifier;
    class Mailbox;

    void BuildPath();
    void StartDrawing(Component component);
    void Progressed(std::uint64_t generation, int done, int total);
    void Finished(std::uint64_t generation, Component component, QImage image, QString failure);
    void StopDrawing();
    // Checks the button of the picture shown, and only that one.
    void CheckShownButton();
    // Puts `text` in the line under the buttons.
    void Say(const QString& text);

    // Shared with the worker threads, which may outlive the window.
    std::shared_ptr<const ProbedPicture> picture_;
    std::shared_ptr<Mailbox> mailbox_;
    Drawer drawer_;
    int px_ = 0, py_ = 0;
    int threads_ = 0;
    PixelStory story_;
    QImage plain_;
    std::map<Component, QImage> drawn_;
    QImage shown_;
    std::optional<Component> shownComponent_;
    // The drawing under way: its term, its number (a result carrying
    // another is stale) and the source that stops it.
    std::optional<Component> drawing_;
    std::uint64_t generation_ = 0;
    std::stop_source stopDrawing_;
    std::vector<QPointF> path_;

    PictureView* view_ = nullptr;
    Magnifier* magnifier_ = nullptr;
    QPlainTextEdit* storyText_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::map<int, QPushButton*> buttons_;  // -1: the plain picture
};

}  // namespace tessaro
