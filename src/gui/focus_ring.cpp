#include "gui/focus_ring.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>

namespace tessaro {

namespace {

// Black, yellow, black, from the outside in: one of them stands out from
// any background.
constexpr int RingWidth = 4;

}  // namespace

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
}

void FocusRing::Follow(QWidget* focused) {
    if (target_) target_->removeEventFilter(this);
    target_ = nullptr;
    // A list's text field is part of the list: the ring goes round the list.
    for (QWidget* w = focused; w != nullptr && w != parentWidget(); w = w->parentWidget())
        if (qobject_cast<QComboBox*>(w) != nullptr) focused = w;
    if (focused == nullptr || focused == parentWidget() || focused->window() != parentWidget()) {
        hide();
        return;
    }
    target_ = focused;
    target_->installEventFilter(this);
    Place();
}

void FocusRing::Place() {
    if (!target_ || !target_->isVisible()) {
        hide();
        return;
    }
    const QRect inner(target_->mapTo(parentWidget(), QPoint(0, 0)), target_->size());
    setGeometry(inner.adjusted(-RingWidth, -RingWidth, RingWidth, RingWidth));
    // Only the ring is this widget's: the control shows through, and the
    // mouse reaches it.
    setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(RingWidth, RingWidth, -RingWidth, -RingWidth))));
    show();
    raise();
    update();
}

bool FocusRing::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ChildAdded: Place(); break;
        default: break;
    }
    return false;
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, Qt::black);
    painter.fillRect(all.adjusted(1, 1, -1, -1), QColor(0xFF, 0xFF, 0x00));
    painter.fillRect(all.adjusted(3, 3, -3, -3), Qt::black);
}

}  // namespace tessaro
