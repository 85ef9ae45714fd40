// The run-report window: the doodle pad above the read-only report text.
#pragma once

#include <QCoreApplication>
#include <QWidget>

#include "gui/accessibility.h"
#include "render/platform.h"

class QPlainTextEdit;

namespace tessaro {

class DoodlePad;

class ReportWindowWidget : public FrameWindow, public ReportWindow {
    Q_DECLARE_TR_FUNCTIONS(ReportWindowWidget)

public:
    // `owner`, when given, is the window it is centred on when shown.
    explicit ReportWindowWidget(QWidget* owner = nullptr);

    // The report's CR LF line ends become the text box's lines.
    void SetText(const std::string& text) override;
    void Show() override;

    DoodlePad& Pad() { return *pad_; }
    QPlainTextEdit& Text() { return *text_; }

protected:
    // ESC closes the window, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* owner_;
    DoodlePad* pad_;
    QPlainTextEdit* text_;
};

}  // namespace tessaro
