#include "gui/render_window_widget.h"

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/qt_platform.h"

namespace tessaro {

namespace {

// Copies `from` into the top-left corner of `to`, clipped; both RGB32.
void CopyPixels(const QImage& from, QImage& to) {
    const int width = std::min(from.width(), to.width());
    const int height = std::min(from.height(), to.height());
    if (width <= 0) return;
    for (int y = 0; y < height; ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), static_cast<std::size_t>(width) * sizeof(QRgb));
}

// The longer side of the picture's image under the pointer while it is
// dragged, in device pixels.
constexpr int DragImageSize = 160;

// The button numbering of the window's mouse handler: 1 left, 2 right, 4 middle.
int ButtonNumber(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}

}  // namespace

void TimeItemStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuItem && item && !timeCaption_.isEmpty() && item->text == timeCaption_) {
        QStyleOptionMenuItem greyed(*item);
        greyed.state &= ~(State_Enabled | State_Selected);
        greyed.palette.setCurrentColorGroup(QPalette::Disabled);
        QProxyStyle::drawControl(element, &greyed, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Each action carries its item's name as data and its command as the
// property "command".
void BuildPopupMenu(QMenu& menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        QAction* action = nullptr;
        if (item.caption == "-") {
            action = menu.addSeparator();
        } else if (!item.submenu.empty()) {
            QMenu* submenu = menu.addMenu(QString::fromStdString(item.caption));
            action = submenu->menuAction();
            BuildPopupMenu(*submenu, item.submenu);
        } else {
            action = menu.addAction(QString::fromStdString(item.caption));
        }
        action->setData(QString::fromStdString(item.name));
        action->setProperty("command", static_cast<int>(item.command));
    }
}

RenderWindowWidget::RenderWindowWidget()
    : FrameWindow(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      font_(QString::fromUtf8(FixedGothic)),
      timeItem_(Text(InitialTimeItem)),
      menuStyle_(std::make_unique<TimeItemStyle>()) {
    setWindowTitle(QStringLiteral("Tessaro"));
    SetTimeItem(InitialTimeItem);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(Colour::DarkBlue));
    colours.setColor(QPalette::WindowText, ToQColor(Colour::Cyan));
    setPalette(colours);
    font_.setStyleHint(QFont::TypeWriter);
    FitSurface();
}

RenderWindowWidget::~RenderWindowWidget() = default;

RenderCommands* RenderWindowWidget::Live() const { return tessaro::Live(commands_); }

void RenderWindowWidget::Resize(PixelSize clientSize) {
    const double ratio = devicePixelRatioF();
    resize(std::max(1, qRound(clientSize.width / ratio)), std::max(1, qRound(clientSize.height / ratio)));
    FitSurface();
}

void RenderWindowWidget::MoveTo(int x, int y) {
    const double ratio = devicePixelRatioF();
    move(static_cast<int>(std::floor(x / ratio)), static_cast<int>(std::floor(y / ratio)));
}

void RenderWindowWidget::Show() {
    FitSurface();
    show();
    raise();
    activateWindow();
}

void RenderWindowWidget::Repaint() {
    if (isVisible()) repaint();
}

void RenderWindowWidget::Focus() {
    if (!isVisible()) return;
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void RenderWindowWidget::SetTopmost(bool on) {
    Qt::WindowFlags flags = windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) return;
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* window = windowHandle()) {
        // Told to the window system directly, so the shown window is neither
        // hidden nor moved.
        overrideWindowFlags(flags);
        window->setFlags(flags);
        return;
    }
    const bool wasVisible = isVisible();
    const QRect place = geometry();
    setWindowFlags(flags);
    if (wasVisible) {
        setGeometry(place);
        show();
    }
}

double RenderWindowWidget::ClientWidth() const { return width() * devicePixelRatioF(); }
double RenderWindowWidget::ClientHeight() const { return height() * devicePixelRatioF(); }

void RenderWindowWidget::FitSurface() {
    const double ratio = devicePixelRatioF();
    const QSize size(std::max(1, RoundHalfEven32(ClientWidth())), std::max(1, RoundHalfEven32(ClientHeight())));
    if (surface_.size() == size && surface_.devicePixelRatio() == ratio) return;
    QImage next(size, QImage::Format_RGB32);
    next.fill(ToQRgb(Colour::DarkBlue));
    if (!surface_.isNull()) CopyPixels(surface_, next);
    next.setDevicePixelRatio(ratio);
    next.setDotsPerMeterX(DotsPerMeter96);
    next.setDotsPerMeterY(DotsPerMeter96);
    surface_ = next;
    update();
}

void RenderWindowWidget::Clear(QImage& image) const {
    image.fill(ToQRgb(Colour::DarkBlue));
    if (background_) CopyPixels(*background_, image);
}

void RenderWindowWidget::Touch(const QRect& deviceRect) {
    dirty_ |= deviceRect;
    if (updateQueued_) return;
    updateQueued_ = true;
    // One update per dispatch of events, however many pixels changed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const double ratio = devicePixelRatioF();
            const QRect logical(QPoint(static_cast<int>(std::floor(dirty_.left() / ratio)),
                                       static_cast<int>(std::floor(dirty_.top() / ratio))),
                                QPoint(static_cast<int>(std::ceil((dirty_.right() + 1) / ratio)),
                                       static_cast<int>(std::ceil((dirty_.bottom() + 1) / ratio))));
            dirty_ = {};
            updateQueued_ = false;
            update(logical);
        },
        Qt::QueuedConnection);
}

void RenderWindowWidget::ClearSurface() {
    Clear(surface_);
    textX_ = textY_ = 0;
    Touch(surface_.rect());
}

void RenderWindowWidget::PaintPixels(int x, int y, int width, int height, const std::uint32_t* pixels,
                                     std::ptrdiff_t stride) {
    const QRect box = QRect(x, y, width, height).intersected(surface_.rect());
    if (box.isEmpty()) return;
    for (int row = box.top(); row <= box.bottom(); ++row) {
        const std::uint32_t* from = pixels + (row - y) * stride + (box.left() - x);
        auto* line = reinterpret_cast<QRgb*>(surface_.scanLine(row)) + box.left();
        for (int i = 0; i < box.width(); ++i) line[i] = ToQRgb(from[i]);
    }
    Touch(box);
}

void RenderWindowWidget::SetFontSize(float points) {
    // A window a few pixels high still gets a (tiny) font rather than none.
    font_.setPointSizeF(points > 0.5f ? static_cast<double>(points) : 0.5);
}

void RenderWindowWidget::SetTextPosition(double x, double y) {
    textX_ = x;
    textY_ = y;
}

void RenderWindowWidget::PrintLine(std::string_view text) {
    const QString line = Text(text);
    const QFontMetricsF metrics(font_, &surface_);
    if (!line.isEmpty()) {
        QPainter painter(&surface_);
        // Work in device pixels: undo the scaling the image's pixel ratio brings.
        painter.setWorldTransform(QTransform::fromScale(1 / surface_.devicePixelRatio(), 1 / surface_.devicePixelRatio()));
        painter.setFont(font_);
        painter.setPen(ToQColor(Colour::Cyan));
        painter.drawText(QPointF(textX_, textY_ + metrics.ascent()), line);
        Touch(QRectF(textX_, textY_, metrics.horizontalAdvance(line) + 2, metrics.height() + 2).toAlignedRect());
    }
    textX_ = 0;
    textY_ += metrics.height();
}

void RenderWindowWidget::SetBackground(const Image* picture) {
    if (!picture) {
        background_.reset();
        return;
    }
    background_ = ToQImage(*picture);
    Clear(surface_);
    Touch(surface_.rect());
}

Image RenderWindowWidget::Capture() { return FromQImage(surface_); }

// The time left is what assistive technology reads as the window's name,
// as the popup menu shows it: the borderless window has no caption. The name
// is set only when it changes: each change is an event on the accessibility
// bus, and the time item is set at every block row.
void RenderWindowWidget::SetTimeItem(std::string_view caption) {
    timeItem_ = Text(caption);
    const QString name = tr("Tessaro 描画 %1").arg(timeItem_);
    if (accessibleName() != name) setAccessibleName(name);
}

// The percent done, as a value assistive technology may ask for; told to it
// when it changes, at most four times a second, and always at the end.
void RenderWindowWidget::SetProgress(int done, int total) {
    const int percent = total > 0 ? static_cast<int>(100LL * std::clamp(done, 0, total) / total) : 0;
    if (percent == progressPercent_) return;
    progressPercent_ = percent;
    if (progressTold_.isValid() && progressTold_.elapsed() < 250 && percent < 100) return;
    progressTold_.start();
    ProgressChanged(*this, percent);
}

bool RenderWindowWidget::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) QueueActivation();
    return QWidget::event(event);
}

void RenderWindowWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QueueActivation();
}

void RenderWindowWidget::QueueActivation() {
    if (activationQueued_) return;
    activationQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            activationQueued_ = false;
            // The job runs in here, yielding to the event loop as it goes.
            if (RenderCommands* commands = Live()) commands->Form_Activate();
            BringBackReachable();
        },
        Qt::QueuedConnection);
}

void RenderWindowWidget::BringBackReachable() {
    RenderCommands* commands = Live();
    if (!commands || !reachable_ || commands->Drawing()) return;
    // Raised, not activated: the keyboard stays with this window (ESC).
    reachable_->raise();
}

void RenderWindowWidget::closeEvent(QCloseEvent* event) {
    // The window is only hidden; a picture being drawn is cancelled.
    if (RenderCommands* commands = Live()) commands->CloseRequested();
    QWidget::closeEvent(event);
}

void RenderWindowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Colour::DarkBlue));
    painter.drawImage(QPointF(0, 0), surface_);
}

void RenderWindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitSurface();
}

void RenderWindowWidget::keyPressEvent(QKeyEvent* event) {
    RenderCommands* commands = Live();
    if (!commands) return;
    // The popup menu by the keyboard: the menu key, or Shift+F10, opens it
    // at the window's centre, as if the picture were clicked there.
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        const QPoint centre = rect().center();
        QueuePopupMenu(mapToGlobal(centre), DevicePixel(centre));
        return;
    }
    // Ctrl+C copies the picture, as the menu's クリップボードへコピー does.
    if (event->matches(QKeySequence::Copy)) {
        commands->MenuChosen(MenuCommand::CopyToClipboard);
        return;
    }
    if (event->key() == Qt::Key_Escape || event->text() == QStringLiteral("\x1b"))
        commands->Form_KeyPress(27);
    else if (!event->text().isEmpty())
        commands->Form_KeyPress(event->text().at(0).unicode());
    else
        QWidget::keyPressEvent(event);
}

void RenderWindowWidget::mousePressEvent(QMouseEvent* event) {
    BringBackReachable();
    if (event->button() == Qt::LeftButton) dragFrom_ = event->position();
    if (Live() && RenderCommands::Form_MouseDown(ButtonNumber(event->button())))
        QueuePopupMenu(event->globalPosition().toPoint(), DevicePixel(event->position()));
}

void RenderWindowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_ || !(event->buttons() & Qt::LeftButton)) {
        dragFrom_.reset();
        QWidget::mouseMoveEvent(event);
        return;
    }
    if ((event->position() - *dragFrom_).manhattanLength() < QApplication::startDragDistance()) return;
    dragFrom_.reset();
    DragPicture();
}

void RenderWindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragFrom_.reset();
    QWidget::mouseReleaseEvent(event);
}

std::unique_ptr<QMimeData> RenderWindowWidget::PictureDragData() const {
    RenderCommands* commands = Live();
    if (!commands) return nullptr;
    std::optional<DraggedPicture> picture = commands->PictureToDrag();
    if (!picture) return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setImageData(ToQImage(picture->picture));
    // A file moved or deleted since would make the drop fail; the image
    // alone still goes.
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(picture->file)));
    if (!picture->file.empty() && file.isFile()) data->setUrls({QUrl::fromLocalFile(file.absoluteFilePath())});
    return data;
}

void RenderWindowWidget::DragPicture() {
    std::unique_ptr<QMimeData> data = PictureDragData();
    if (!data) return;
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    auto* drag = new QDrag(this);
    const QPixmap shown = QPixmap::fromImage(
        picture.scaled(DragImageSize, DragImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    drag->setPixmap(shown);
    drag->setHotSpot(QPoint(shown.width() / 2, shown.height() / 2));
    drag->setMimeData(data.release());
    // Qt deletes the drag once it has ended.
    drag->exec(Qt::CopyAction);
}

QPoint RenderWindowWidget::DevicePixel(QPointF position) const {
    return {static_cast<int>(std::floor(position.x() * devicePixelRatio())),
            static_cast<int>(std::floor(position.y() * devicePixelRatio()))};
}

// The menu is opened from the event loop once the press (or the key) that
// asked for it has been handled, never inside it: a menu run inside a mouse
// press leaves the press unfinished, and the window system may then take the
// next click elsewhere as that press's end.
void RenderWindowWidget::QueuePopupMenu(QPoint globalPosition, QPoint pixel) {
    QMetaObject::invokeMethod(
        this, [this, globalPosition, pixel] { OpenPopupMenu(globalPosition, pixel); }, Qt::QueuedConnection);
}

void RenderWindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // The second press of another button is still a press.
        mousePressEvent(event);
        return;
    }
    // A double-click cancels; moved on, it drags nothing.
    dragFrom_.reset();
    if (RenderCommands* commands = Live()) commands->Form_DblClick();
}

ProbeWindow* RenderWindowWidget::ProbePoint(QPoint pixel) {
    RenderCommands* commands = Live();
    if (!commands) return nullptr;
    std::optional<ProbedPicture> picture = commands->PictureToProbe();
    if (!picture) return nullptr;
    // A window of its own, which stays when this one hides and goes with it.
    probe_ = new ProbeWindow(std::move(*picture), pixel.x(), pixel.y(), 0, this);
    probe_->show();
    probe_->raise();
    return probe_;
}

void RenderWindowWidget::OpenPopupMenu(const QPoint& globalPosition, QPoint pixel) {
    RenderCommands* commands = Live();
    if (!commands) return;
    const std::vector<MenuItem> items = commands->PopupMenu();
    QMenu menu(this);
    BuildPopupMenu(menu, items);
    for (const MenuItem& item : items)
        if (item.command == MenuCommand::TimeItem) menuStyle_->SetTimeCaption(QString::fromStdString(item.caption));
    menu.setStyle(menuStyle_.get());
    // The chosen item's handler runs once the menu has closed.
    MenuCommand chosen = MenuCommand::None;
    const auto remember = [&chosen](QAction* action) {
        chosen = static_cast<MenuCommand>(action->property("command").toInt());
    };
    connect(&menu, &QMenu::triggered, this, remember);
    for (QMenu* submenu : menu.findChildren<QMenu*>()) connect(submenu, &QMenu::triggered, this, remember);
    menu.exec(globalPosition);
    if (chosen == MenuCommand::None) return;
    // The chosen command runs from the event loop once the menu is gone, as a
    // click on a button would: a long one (the smooth save) dispatches events
    // as it goes, never nested in the menu's own loop.
    QMetaObject::invokeMethod(
        this,
        [this, chosen, pixel] {
            if (chosen == MenuCommand::ProbePoint) ProbePoint(pixel);
            else if (RenderCommands* live = Live()) live->MenuChosen(chosen);
        },
        Qt::QueuedConnection);
}

}  // namespace tessaro
