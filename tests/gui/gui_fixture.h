// Builds the desktop program the way main() does, with a throw-away desktop
// folder, and offers the few steps the window tests share.
#pragma once

#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "gui/desktop_program.h"

namespace tessaro::test {

// Dispatches the pending events at every yield of a picture or save, not at
// most every few milliseconds: an event posted during one is then read
// before it ends, however fast the tracer.
constexpr std::chrono::nanoseconds EveryYield{0};

inline std::unique_ptr<DesktopProgram> MakeProgram(const QTemporaryDir& desktop, Clock* clock = nullptr,
                                                   std::chrono::nanoseconds yieldInterval = ProgramOptions{}.yieldInterval) {
    ProgramOptions options;
    options.userDesktop = desktop.path().toStdString();
    options.yieldInterval = yieldInterval;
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

inline const QString FinishedFirstCaption = QStringLiteral("描画終了！(1)ﾌｧｲﾙ - ");
constexpr int LongWaitMs = 60000;

// Draws the picture of the quality and size chosen, and waits until it is finished.
inline void DrawPicture(DesktopProgram& program, const char* quality, const char* size) {
    ChooseQualityAndSize(program, quality, size);
    program.Dialog().Command(Command::Start).click();
    QTRY_VERIFY_WITH_TIMEOUT(Caption(program).startsWith(FinishedFirstCaption), LongWaitMs);
    QTRY_VERIFY(!program.Core().Job().Running());
}

// A small, coarse picture: the render window is a sixth of the screen.
inline void DrawSmallCoarsePicture(DesktopProgram& program) { DrawPicture(program, " 32:ラフレイアウト", " 90:画面 1/6"); }

// The file's bytes; none when it cannot be read.
inline QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of the folder, hidden temporaries included.
inline QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Opens the render window's popup menu as a press of `button` at `point`
// opens it (or a key, with `key`), and hands the menu to `use` while it is
// open; the menu is closed afterwards, and the command chosen in `use` has
// run when this returns. The window opens its menu from the event loop once
// the press has been handled, so the menu is looked for until it is there.
inline bool WithPopupMenu(DesktopProgram& program, QPoint point, const std::function<void(QMenu&)>& use,
                          std::optional<QKeySequence> key = std::nullopt) {
    bool done = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || done) return;
        done = true;
        use(*menu);
        menu->close();
    });
    poll.start();
    if (key) QTest::keySequence(&program.Render(), *key);
    else QTest::mouseClick(&program.Render(), Qt::RightButton, {}, point);
    if (!QTest::qWaitFor([&done] { return done; }, 20000)) return false;
    // The chosen command, posted once the menu closed.
    QCoreApplication::processEvents();
    return true;
}

// The action of the menu item called `name` (m01, m02, ...), submenus included.
inline QAction* MenuItemAction(QMenu& menu, const QString& name) {
    for (QAction* action : menu.actions()) {
        if (action->data().toString() == name) return action;
        if (QMenu* submenu = action->menu())
            if (QAction* inner = MenuItemAction(*submenu, name)) return inner;
    }
    return nullptr;
}

}  // namespace tessaro::test
