#include "gui/report_window.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWindow>

#include "gui/doodle_pad.h"
#include "gui/parameter_window.h"

namespace tessaro {

namespace {

// Keeps the minimise and maximise buttons off the window's title bar. The
// window's flags and fixed size already say so, but some window managers
// (openbox) draw both buttons anyway on any ordinary window, while they leave
// them off a window typed as a toolbar. Qt's X11 platform takes that type
// from this window property whenever the window's flags are set; elsewhere
// the property means nothing.
void OfferOnlyTheCloseButton(QWidget& widget) {
    widget.winId();
    QWindow* window = widget.windowHandle();
    if (!window) return;
    constexpr int ToolbarType = 0x8;
    window->setProperty("_q_xcb_wm_window_type", ToolbarType);
    // Setting the flags anew is what makes the platform read the property.
    const Qt::WindowFlags flags = window->flags();
    window->setFlags(flags | Qt::MaximizeUsingFullscreenGeometryHint);
    window->setFlags(flags);
}

}  // namespace

ReportWindowWidget::ReportWindowWidget(QWidget* owner)
    : FrameWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      owner_(owner),
      pad_(new DoodlePad(this)),
      text_(new QPlainTextEdit(this)) {
    setWindowTitle(tr("実行結果レポート"));
    setFixedSize(Twips(5655), Twips(3570));

    pad_->setObjectName(QStringLiteral("PBox"));
    pad_->setGeometry(TwipsRect(120, 120, 5415, 2175));
    pad_->setAccessibleName(tr("落書きパッド"));
    pad_->setAccessibleDescription(tr("マウスで描きます"));

    text_->setObjectName(QStringLiteral("Text1"));
    text_->setGeometry(TwipsRect(120, 2400, 5415, 1095));
    text_->setReadOnly(true);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setFont(DesignFont(FixedGothic, 9.75));
    text_->setAccessibleName(windowTitle());
    OfferOnlyTheCloseButton(*this);
}

void ReportWindowWidget::SetText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(shown);
}

void ReportWindowWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    FrameWindow::keyPressEvent(event);
}

void ReportWindowWidget::Show() {
    if (owner_) {
        // Frame on frame: a window's position is that of its frame.
        QRect place = frameGeometry();
        place.moveCenter(owner_->frameGeometry().center());
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
}

}  // namespace tessaro
