// A ring drawn round the control that has the keyboard's focus, to be seen
// on every colour the windows use: the style's own focus mark is a faint line
// in the highlight colour, lost on the green and dark-blue panels.
#pragma once

#include <QPointer>
#include <QWidget>

namespace tessaro {

class FocusRing : public QWidget {
    Q_OBJECT

public:
    // Rings the controls of `window` that take the focus; it is the window's
    // child, drawn above the other children and blind to the mouse.
    explicit FocusRing(QWidget* window);

    // The control ringed now; null when none of the window's is focused.
    QWidget* Target() const { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Follow(QWidget* focused);
    void Place();

    QPointer<QWidget> target_;
};

}  // namespace tessaro
