// Builds the desktop program the way main() does, with a throw-away desktop
// folder, and offers the few steps the window tests share.
#pragma once

#include <QPushButton>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "gui/desktop_program.h"

namespace tessaro::test {

inline std::unique_ptr<DesktopProgram> MakeProgram(const QTemporaryDir& desktop, Clock* clock = nullptr) {
    ProgramOptions options;
    options.userDesktop = desktop.path().toStdString();
    auto program = std::make_unique<DesktopProgram>(options, clock);
    program->Start();
    return program;
}

// Picks quality and size through the lists, as the user would.
inline void ChooseQualityAndSize(DesktopProgram& program, const char* quality, const char* size) {
    for (auto [list, text] : {std::pair{List::Quality, quality}, std::pair{List::Size, size}}) {
        QComboBox& box = program.Dialog().List(list);
        const int index = box.findText(QString::fromUtf8(text));
        QVERIFY2(index >= 0, text);
        box.setCurrentIndex(index);
        QCOMPARE(QString::fromStdString(program.Core().State().dialog.settings.Text(list)), QString::fromUtf8(text));
    }
}

inline QString Caption(DesktopProgram& program) { return program.Dialog().windowTitle(); }

}  // namespace tessaro::test
