#include "gui/probe_window.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "gui/language.h"
#include "gui/qt_platform.h"
#include "program/pixel_story_text.h"

namespace tessaro {

// The way back from the worker threads to the window, for as long as the
// window lives: a call posted once it is gone is dropped, and the window is
// not destroyed while a call is being posted.
class ProbeWindow::Mailbox {
public:
    explicit Mailbox(ProbeWindow* window) : window_(window) {}
    void Post(std::function<void(ProbeWindow&)> call) {
        const std::lock_guard lock(mutex_);
        if (window_ == nullptr) return;
        // A call still queued when the window is destroyed goes with it.
        QMetaObject::invokeMethod(
            window_, [window = window_, call = std::move(call)] { call(*window); }, Qt::QueuedConnection);
    }
    void Close() {
        const std::lock_guard lock(mutex_);
        window_ = nullptr;
    }

private:
    std::mutex mutex_;
    ProbeWindow* window_;
};

// The picture scaled to fit, the probed pixel marked and the ray's path
// drawn over it.
class ProbeWindow::PictureView : public QWidget {
public:
    explicit PictureView(const ProbeWindow& owner) : owner_(owner) {
        setMinimumSize(320, 180);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        const QImage& image = owner_.Shown();
        if (image.isNull()) return;
        // The picture fitted into the view, its proportions kept.
        const double scale = std::min(width() / double(image.width()), height() / double(image.height()));
        const QRectF target(0, 0, image.width() * scale, image.height() * scale);
        painter.drawImage(target, image);
        // Picture coordinates: pixel p covers p - 1/2 to p + 1/2, its ray at its centre.
        const auto place = [scale](QPointF p) { return QPointF((p.x() + 0.5) * scale, (p.y() + 0.5) * scale); };
        painter.setRenderHint(QPainter::Antialiasing);
        const std::vector<QPointF>& path = owner_.Path();
        painter.setPen(QPen(Qt::yellow, 2));
        for (std::size_t i = 1; i < path.size(); ++i) painter.drawLine(place(path[i - 1]), place(path[i]));
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::yellow);
        for (std::size_t i = 1; i < path.size(); ++i) painter.drawEllipse(place(path[i]), 4, 4);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::red, 2));
        if (!path.empty()) painter.drawEllipse(place(path.front()), 6, 6);
    }

private:
    const ProbeWindow& owner_;
};

// The pixels around the probed one, magnified, the pixel itself framed.
class ProbeWindow::Magnifier : public QWidget {
public:
    static constexpr int Reach = 7;  // pixels on each side
    static constexpr int Zoom = 12;

    Magnifier(const ProbeWindow& owner, int px, int py) : owner_(owner), px_(px), py_(py) {
        setFixedSize((2 * Reach + 1) * Zoom, (2 * Reach + 1) * Zoom);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::darkGray);
        const QImage& image = owner_.Shown();
        for (int dy = -Reach; dy <= Reach; ++dy)
            for (int dx = -Reach; dx <= Reach; ++dx) {
                const int x = px_ + dx, y = py_ + dy;
                if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
                painter.fillRect((dx + Reach) * Zoom, (dy + Reach) * Zoom, Zoom, Zoom, QColor(image.pixel(x, y)));
            }
        painter.setPen(QPen(Qt::red, 2));
        painter.drawRect(Reach * Zoom, Reach * Zoom, Zoom, Zoom);
    }

private:
    const ProbeWindow& owner_;
    int px_, py_;
};

namespace {

// The button caption of each picture, in the interface's language.
QString PictureCaption(std::optional<Component> component) {
    if (!component) return ProbeWindow::tr("画像");
    switch (*component) {
        case Component::Ambient: return ProbeWindow::tr("環境光");
        case Component::Diffuse: return ProbeWindow::tr("拡散光");
        case Component::Highlight: return ProbeWindow::tr("ハイライト");
        case Component::Shadow: return ProbeWindow::tr("影");
        case Component::Reflection: return ProbeWindow::tr("反射");
        case Component::Normal: return ProbeWindow::tr("法線");
        case Component::Depth: return ProbeWindow::tr("距離");
        case Component::Object: return ProbeWindow::tr("物体番号");
    }
    return {};
}

int Key(std::optional<Component> component) { return component ? static_cast<int>(*component) : -1; }

}  // namespace

ProbeWindow::ProbeWindow(ProbedPicture picture, int px, int py, int threads, QWidget* parent)
    : FrameWindow(parent, Qt::Window),
      picture_(std::make_shared<const ProbedPicture>(std::move(picture))),
      mailbox_(std::make_shared<Mailbox>(this)),
      drawer_(DrawComponent),
      threads_(threads) {
    setAttribute(Qt::WA_DeleteOnClose);
    const int width = picture_->layout.width, height = picture_->layout.height;
    px_ = std::clamp(px, 0, std::max(width - 1, 0));
    py_ = std::clamp(py, 0, std::max(height - 1, 0));
    setWindowTitle(tr("この点を調べる (%1, %2)").arg(px_).arg(py_));
    const int quality = picture_->layout.fine ? 1 : picture_->layout.step;
    story_ = ExplainPixel(picture_->scene, picture_->view, picture_->switches, px_, py_, width, height, quality, 1);
    plain_ = ToQImage(picture_->picture);
    shown_ = plain_;
    BuildPath();

    view_ = new PictureView(*this);
    magnifier_ = new Magnifier(*this, px_, py_);
    summary_ = new QLabel(Summary());
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    storyText_ = new QPlainTextEdit(StoryText());
    storyText_->setObjectName(QStringLiteral("story"));
    storyText_->setReadOnly(true);
    storyText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    storyText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    storyText_->setMinimumWidth(420);

    // The line under the buttons: what is being drawn, or why it could not
    // be, and the progress. Its height is the same with or without them (the
    // label is one line, the bar keeps its room while hidden), so that
    // nothing around it moves when a drawing starts or ends and a click
    // aimed at a button lands on it. A text wider than the line is cut at
    // the side, its tool tip holding it all, rather than widen the window.
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("status"));
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    progress_ = new QProgressBar;
    QSizePolicy keepRoom = progress_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keepRoom);
    progress_->setVisible(false);

    auto* buttons = new QGridLayout;
    std::vector<std::optional<Component>> choices{std::nullopt};
    for (Component component : Components) choices.push_back(component);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto* button = new QPushButton(PictureCaption(choices[i]));
        button->setCheckable(true);
        buttons_[Key(choices[i])] = button;
        buttons->addWidget(button, static_cast<int>(i) / 5, static_cast<int>(i) % 5);
        connect(button, &QPushButton::clicked, this, [this, choice = choices[i]] { ShowPicture(choice); });
    }
    CheckShownButton();

    auto* left = new QVBoxLayout;
    left->addWidget(view_, 1);
    left->addLayout(buttons);
    auto* working = new QHBoxLayout;
    working->addWidget(status_, 1);
    working->addWidget(progress_, 1);
    left->addLayout(working);
    auto* under = new QHBoxLayout;
    under->addWidget(magnifier_);
    under->addWidget(summary_, 1);
    left->addLayout(under);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(storyText_, 2);
    resize(1100, 620);
}

ProbeWindow::~ProbeWindow() {
    // A drawing still under way is stopped and left to end on its own
    // thread; nothing it posts reaches this window any more.
    mailbox_->Close();
    stopDrawing_.request_stop();
}

QString ProbeWindow::StoryText() const {
    return QString::fromStdString(PixelStoryText(story_, {.language = ShownLanguage()}));
}

QString ProbeWindow::Summary() const {
    const TraceStory& trace = story_.traces.front();
    const Rgb c = story_.colour;
    const QString object = !trace.passes.empty() && trace.passes.front().hit
                               ? tr("物体 %1").arg(trace.passes.front().object)
                               : tr("何にも当たらない");
    return tr("画素 (%1, %2): %3、成分 (%4, %5, %6)")
        .arg(story_.px)
        .arg(story_.py)
        .arg(object)
        .arg(c.red)
        .arg(c.green)
        .arg(c.blue);
}

QPushButton& ProbeWindow::PictureButton(std::optional<Component> component) { return *buttons_.at(Key(component)); }

QString ProbeWindow::Status() const { return status_->text(); }

void ProbeWindow::BuildPath() {
    // The traced pixel first, then each hit in view; a last ray that met
    // nothing is drawn a little way along its direction.
    const TraceStory& trace = story_.traces.front();
    path_.push_back(QPointF(story_.tracedX, story_.tracedY));
    const int width = picture_->layout.width, height = picture_->layout.height;
    for (const PassStory& pass : trace.passes) {
        const Vec3 point = pass.hit ? pass.hitPoint : pass.origin + 2.0 * pass.direction;
        if (pass.reflection == 0 && !pass.hit) break;
        const auto at = PointInPicture(picture_->view, point, width, height);
        if (!at) break;
        path_.push_back(QPointF((*at)[0], (*at)[1]));
    }
}

void ProbeWindow::ShowPicture(std::optional<Component> component) {
    if (component && !drawn_.contains(*component)) {
        // A second click on the term being drawn leaves its drawing be.
        if (drawing_ != component) StartDrawing(*component);
    } else {
        StopDrawing();
        Say({});
        shown_ = component ? drawn_.at(*component) : plain_;
        shownComponent_ = component;
        view_->update();
        magnifier_->update();
    }
    // A click has toggled its button; the checked one is the picture's.
    CheckShownButton();
}

void ProbeWindow::StartDrawing(Component component) {
    StopDrawing();
    drawing_ = component;
    const std::uint64_t generation = ++generation_;
    Say(tr("%1を描いています...").arg(PictureCaption(component)));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setVisible(true);
    // The worker owns what it draws from and reaches the window only through
    // the mailbox, so it is let go: this thread never waits for it, and a
    // stopped drawing ends on its own at its next row. Its rows done and its
    // result come back through the window's event queue with the number of
    // the request, and are dropped there when another has been made since.
    try {
        std::jthread worker([picture = picture_, mailbox = mailbox_, drawer = drawer_, threads = threads_, component,
                             generation](std::stop_token stop) {
            const WalkLayout& layout = picture->layout;
            const ComponentSource source{picture->scene, picture->view, picture->switches,
                                         layout.width,   layout.height, layout.fine ? 1 : layout.step};
            int posted = -1;
            const auto progress = [&mailbox, &posted, generation](int done, int total) {
                if (done == posted) return;
                posted = done;
                mailbox->Post(
                    [generation, done, total](ProbeWindow& window) { window.Progressed(generation, done, total); });
            };
            std::optional<ComponentPicture> drawn;
            QString failure;
            try {
                drawn = drawer(source, component, threads, progress, stop);
            } catch (const std::exception& e) {
                failure = Text(e.what());
            }
            QImage image = drawn ? ToQImage(drawn->image) : QImage();
            mailbox->Post([generation, component, image = std::move(image), failure](ProbeWindow& window) {
                window.Finished(generation, component, image, failure);
            });
        });
        stopDrawing_ = worker.get_stop_source();
        worker.detach();
    } catch (const std::system_error& e) {
        // No thread could start (a process limit): the term is not drawn.
        Finished(generation, component, {}, Text(e.what()));
    }
}

void ProbeWindow::Progressed(std::uint64_t generation, int done, int total) {
    if (generation != generation_) return;
    progress_->setMaximum(total);
    progress_->setValue(done);
}

void ProbeWindow::Finished(std::uint64_t generation, Component component, QImage image, QString failure) {
    if (generation != generation_ || drawing_ != component) return;
    drawing_.reset();
    progress_->setVisible(false);
    if (image.isNull()) {
        // The picture shown stays, and its button with it.
        const QString caption = PictureCaption(component);
        Say(failure.isEmpty() ? tr("%1を描けませんでした。").arg(caption)
                              : tr("%1を描けませんでした：%2").arg(caption, failure));
        return;
    }
    drawn_[component] = std::move(image);
    ShowPicture(component);
}

void ProbeWindow::StopDrawing() {
    if (!drawing_) return;
    stopDrawing_.request_stop();
    drawing_.reset();
    ++generation_;
    progress_->setVisible(false);
}

void ProbeWindow::Say(const QString& text) {
    status_->setText(text);
    status_->setToolTip(text);
}

void ProbeWindow::CheckShownButton() {
    for (auto& [key, button] : buttons_) button->setChecked(key == Key(shownComponent_));
}

}  // namespace tessaro
