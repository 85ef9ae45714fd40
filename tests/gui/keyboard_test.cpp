// Every command by the keyboard: the render window's popup menu by the menu
// key and by Shift+F10, Ctrl+C copies the picture, ESC closes the run report,
// and a focus ring round whatever control has the focus.
#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include "gui/focus_ring.h"
#include "gui/qt_platform.h"
#include "gui_fixture.h"

using namespace tessaro;
using namespace tessaro::test;

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplicationFonts(); }

    void popupMenuByKey_data() {
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("menu key") << QKeySequence(Qt::Key_Menu);
        QTest::newRow("Shift+F10") << QKeySequence(Qt::SHIFT | Qt::Key_F10);
    }
    // The menu the right button opens, its commands chosen as they are there:
    // the copy to the preview puts the picture there.
    void popupMenuByKey() {
        QFETCH(QKeySequence, key);
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        DrawSmallCoarsePicture(*program);
        program->Core().State().dialog.preview = Image();
        bool copied = false;
        QVERIFY(WithPopupMenu(
            *program, {},
            [&copied](QMenu& menu) {
                if (QAction* copy = MenuItemAction(menu, "m03")) {
                    copied = true;
                    copy->trigger();
                }
            },
            key));
        QVERIFY(copied);
        QCOMPARE(program->Core().State().dialog.preview, FromQImage(program->Render().Surface()));
    }

    void controlCCopiesThePicture() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        DrawSmallCoarsePicture(*program);
        QApplication::clipboard()->clear();
        QTest::keySequence(&program->Render(), QKeySequence::Copy);
        const QImage copied = QApplication::clipboard()->image();
        QVERIFY(!copied.isNull());
        QCOMPARE(FromQImage(copied.convertToFormat(QImage::Format_RGB32)), FromQImage(program->Render().Surface()));
    }

    void escapeClosesTheReport() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        program->Dialog().Command(Command::Report).click();
        QTRY_VERIFY(program->Report().isVisible());
        QTest::keyClick(&program->Report(), Qt::Key_Escape);
        QTRY_VERIFY(!program->Report().isVisible());
    }

    // Walking the parameter window with Tab, each control is ringed: the ring
    // stands round it, above every other control, and the mouse goes through.
    void tabStopsAreRinged() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        ParameterWindow& window = program->Dialog();
        window.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &window);
        FocusRing* ring = window.findChild<FocusRing*>();
        QVERIFY(ring);
        window.List(List::Quality).setFocus();
        for (int stop = 0; stop < 27; ++stop) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(focused, qPrintable(QStringLiteral("stop %1").arg(stop)));
            QWidget* control = focused->parentWidget() == &window.DataNumber() ? &window.DataNumber() : focused;
            QTRY_COMPARE(ring->Target(), control);
            QVERIFY(ring->isVisible());
            const QRect around(control->mapTo(&window, QPoint(0, 0)), control->size());
            QVERIFY2(ring->geometry().contains(around) && ring->geometry() != around,
                     qPrintable(control->objectName()));
            QCOMPARE(window.children().constLast(), ring);
            QVERIFY(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
            QTest::keyClick(focused, Qt::Key_Tab);
        }
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
