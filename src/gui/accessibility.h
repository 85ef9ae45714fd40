// What assistive technology (a screen reader, through AT-SPI on Linux) is
// told about the program's windows and lists beyond what Qt tells by itself.
//
// Qt names a list (a combo box) on Linux by its current item and leaves
// its label to a relation, so a listener walking the window hears bare
// numbers; and a plain widget window is a "filler", not a frame. The
// program's windows and lists are of the classes below, which Qt asks the
// factory InstallAccessibility installs about before it asks its own.
#pragma once

#include <QComboBox>
#include <QWidget>

namespace tessaro {

// A top-level window of the program: a frame to assistive technology,
// named by its title, with a focus ring a sighted user sees on any panel
// (focus_ring.h). One that tells its progress (ProgressSource) also offers
// it as a value from 0 to 100. The first one made installs the interfaces,
// before any of its controls is asked about.
class FrameWindow : public QWidget {
    Q_OBJECT

public:
    explicit FrameWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};

// A window with work under way whose progress a screen reader may ask for.
class ProgressSource {
public:
    virtual ~ProgressSource() = default;
    // Percent done, 0 to 100.
    virtual int ProgressPercent() const = 0;
};

// A list named by its label (its accessible name: "視点の位置 X"); its
// current item is its value.
class ChoiceBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;
};


// Tells assistive technology that the window's progress is now `percent`.
void ProgressChanged(FrameWindow& window, int percent);

}  // namespace tessaro
