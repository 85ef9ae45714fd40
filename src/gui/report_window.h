// The run-report window: the doodle pad above the read-only report text.
#pragma once

#include <QCoreApplication>
#include <QWidget>

#include "render/platform.h"

class QPlainTextEdit;

namespace tessaro {

class DoodlePad;

class ReportWindowWidget : public QWidget, public ReportWindow {
    Q_DECLARE_TR_FUNCTIONS(ReportWindowWidget)

public:
    // `owner`, when given, is the window it is centred on when shown.
    explicit ReportWindowWidget(QWidget* owner = nullptr);

    // The report's CR LF line ends become the text box's lines.
    void SetText(const std::string& text) override;
    void Show() override;

    DoodlePad& Pad() { return *pad_; }
    QPlainTextEdit& Text() { return *text_; }

private:
    QWidget* owner_;
    DoodlePad* pad_;
    QPlainTextEdit* text_;
};

}  // namespace tessaro
