// The probe window opened on a pixel of a finished picture tells what
// --explain tells of it, and draws the pictures of the light terms on the
// worker threads.
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

#include "gui/probe_window.h"
#include "gui_fixture.h"
#include "render/colour.h"
#include "tracer/explain.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {
constexpr int PictureTimeout = 120000;
}

class ProbeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplicationFonts(); }

    void opensOnThePixelAndTellsItsObjectAndComponents() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        ChooseQualityAndSize(*program, "  4:ロークオリティ", " 90:画面 1/6");
        QVERIFY(!program->Render().ProbePoint(QPoint(0, 0)));  // no picture yet
        program->Dialog().Command(Command::Start).click();
        QTRY_VERIFY_WITH_TIMEOUT(Caption(*program).startsWith(QStringLiteral("描画終了！")), PictureTimeout);
        QTRY_VERIFY(!program->Core().Job().Running());

        // Pixel (45, 30) shows the traced pixel (44, 28) of its 4 x 4 block.
        const ProgramState& state = program->Core().State();
        const QImage surface = program->Render().Surface();
        const int width = surface.width(), height = surface.height();
        const PixelStory expected = ExplainPixel(state.scene, state.view, state.dialog.settings.switches, 45, 30,
                                                 width, height, 4, 1);
        ProbeWindow* probe = program->Render().ProbePoint(QPoint(45, 30));
        QVERIFY(probe);
        QVERIFY(probe->isVisible());
        QCOMPARE(probe->Story().tracedX, 44);
        QCOMPARE(probe->Story().tracedY, 28);

        const Rgb colour = expected.colour;
        const PassStory& first = expected.traces.front().passes.front();
        QVERIFY(first.hit);
        const QString summary = probe->findChild<QLabel*>(QStringLiteral("summary"))->text();
        QVERIFY2(summary.contains(QStringLiteral("物体 %1、").arg(first.object)), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("成分 (%1, %2, %3)").arg(colour.red).arg(colour.green).arg(colour.blue)),
                 qPrintable(summary));
        // The window's pixel is what the story ends in.
        const QRgb shown = surface.pixel(45, 30);
        QCOMPARE(qRed(shown), int(colour.red));
        QCOMPARE(qGreen(shown), int(colour.green));
        QCOMPARE(qBlue(shown), int(colour.blue));
        const QString story = probe->findChild<QPlainTextEdit*>(QStringLiteral("story"))->toPlainText();
        QVERIFY2(story.contains(QStringLiteral("成分: %1, %2, %3").arg(colour.red).arg(colour.green).arg(colour.blue)),
                 qPrintable(story));
        // The ray starts at the traced pixel; its first hit lies on it.
        QVERIFY(probe->Path().size() >= 2);
        QVERIFY(std::abs(probe->Path()[1].x() - 44) < 1e-6);
        QVERIFY(std::abs(probe->Path()[1].y() - 28) < 1e-6);

        // The object picture, drawn on the worker threads, shows the object
        // hit in the colour its mapping gives it.
        probe->PictureButton(Component::Object).click();
        QTRY_VERIFY_WITH_TIMEOUT(probe->ShownComponent() == Component::Object, PictureTimeout);
        QVERIFY(!probe->Drawing());
        const std::uint32_t object = ObjectColour(first.object);
        const QRgb drawn = probe->Shown().pixel(45, 30);
        QCOMPARE(qRed(drawn), RedOf(object));
        QCOMPARE(qGreen(drawn), GreenOf(object));
        QCOMPARE(qBlue(drawn), BlueOf(object));
        probe->PictureButton(std::nullopt).click();
        QVERIFY(!probe->ShownComponent());
        // Closing the window while a picture is drawn stops it.
        probe->PictureButton(Component::Normal).click();
        probe->close();
        QTRY_VERIFY(!program->Render().Probe());

        // The popup menu's last item opens it on the pixel under the click.
        QTimer::singleShot(0, this, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            const QList<QAction*> actions = menu->actions();
            if (actions.back()->data().toString() == QStringLiteral("m08")) actions.back()->trigger();
            menu->close();
        });
        QTest::mouseClick(&program->Render(), Qt::RightButton, {}, QPoint(13, 9));
        QVERIFY(program->Render().Probe());
        const qreal ratio = program->Render().devicePixelRatio();
        QCOMPARE(program->Render().Probe()->Story().px, int(13 * ratio));
        QCOMPARE(program->Render().Probe()->Story().py, int(9 * ratio));
    }
};

QTEST_MAIN(ProbeTest)
#include "probe_test.moc"
