// The parameter window: the eighteen lists, the data number, the switches,
// the buttons and the preview, laid out in twips (15 to a pixel). It shows
// the program's DialogState and hands every user action to the program's
// handlers.
#pragma once

#include <QImage>
#include <QRect>
#include <QCoreApplication>
#include <QWidget>
#include <array>
#include <vector>

#include "gui/accessibility.h"
#include "gui/design_units.h"
#include "program/settings.h"
#include "render/platform.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace tessaro {

class ParameterCommands;

// The top-left corner of a window's frame at start, from the frame's size:
// 800 twips above the bottom of the screen and 80 twips in from its right
// edge, not clamped to the screen.
QPoint StartPosition(QSize screen, QSize frame);

// Image1: the preview, stretched to its box inside a single border.
class PreviewBox : public QWidget {
public:
    explicit PreviewBox(QWidget* parent);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

class ParameterWindow : public FrameWindow, public DialogWindow {
    Q_DECLARE_TR_FUNCTIONS(ParameterWindow)

public:
    ParameterWindow();

    // Fills the lists from the program's settings and routes the controls
    // to its handlers.
    void Attach(ParameterCommands& commands);
    // Stops routing events (the program is going away).
    void Detach() { handlers_ = nullptr; }
    // A window that closes when this one does (render and report windows).
    void CloseWithThis(QWidget* window) { companions_.push_back(window); }

    // Shows the window at its start position. The frame a window manager
    // adds is known only once the window is up: the window is placed again
    // then, so the frame's lower right corner stands where it should.
    void ShowAtStartPosition();

    void StateChanged() override;
    void RestoreAndFocus() override;
    PixelSize ScreenSize() const override;

    QComboBox& List(int index) { return *lists_.at(static_cast<std::size_t>(index)); }
    QComboBox& DataNumber() { return *dataNumber_; }
    QCheckBox& Series() { return *series_; }
    QCheckBox& Switch(int index) { return *switches_.at(static_cast<std::size_t>(index)); }
    QPushButton& Command(int index) { return *commands_.at(static_cast<std::size_t>(index)); }
    QPushButton& ViewChange() { return *viewChange_; }
    PreviewBox& Preview() { return *preview_; }

protected:
    // Closing the window ends the program, also in the middle of a picture.
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    ParameterCommands* Live() const;
    void BuildControls();
    void SetTabOrder();
    void Connect();
    void ShowSettings();
    void PlaceAtStart();

    ParameterCommands* handlers_ = nullptr;
    std::array<QComboBox*, ListCount> lists_{};
    QComboBox* dataNumber_ = nullptr;
    QCheckBox* series_ = nullptr;
    std::array<QCheckBox*, 3> switches_{};
    std::array<QPushButton*, 4> commands_{};
    QPushButton* viewChange_ = nullptr;
    PreviewBox* preview_ = nullptr;
    Image shownPreview_;
    std::vector<QWidget*> companions_;
    bool placingAtStart_ = false;  // placed before the frame was known
};

}  // namespace tessaro
