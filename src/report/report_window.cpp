/*
 * Builds a fixed-size top-level report window, with a DoodlePad in the upper part and a read-only
 * text box below it, both placed through Twips and TwipsRect. SetText fills the box, and Show
 * centres the window on its owner's frame and brings it to the front.
 */
#include "report/report_window.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include "dialog/parameter_window.h"
#include "report/doodle_pad.h"

namespace tessaro {

// The widget gets no parent, so it is a window of its own; owner_ is used only to place it in
// Show.
ReportWindowWidget::ReportWindowWidget(QWidget* owner)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      owner_(owner),
      pad_(new DoodlePad(this)),
      text_(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("実行結果レポート"));
    setFixedSize(Twips(5655), Twips(3570));

    pad_->setObjectName(QStringLiteral("PBox"));
    pad_->setGeometry(TwipsRect(120, 120, 5415, 2175));

    text_->setObjectName(QStringLiteral("Text1"));
    text_->setGeometry(TwipsRect(120, 2400, 5415, 1095));
    text_->setReadOnly(true);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setFont(DesignFont(FixedGothic, 9.75));
}

void ReportWindowWidget::SetText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    // Windows line ends become single line feeds before the text is set.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(shown);
}

void ReportWindowWidget::Show() {
    // The window is moved before show(), so it appears centred from the start.
    if (owner_) {
        QRect place = geometry();
        place.moveCenter(owner_->frameGeometry().center());
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
}

}  // namespace tessaro
