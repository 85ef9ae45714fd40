// What the windows do with the window system around them: a close request
// to the render window, the parameter window kept within reach of a
// finished picture, and the parameter window's start position with its
// frame counted.
#include <QKeyEvent>
#include <QScreen>

#include "gui_fixture.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {

constexpr int PictureTimeout = 60000;
const QString CountMark = QStringLiteral("Count=");

// Counts the times a window is raised.
class RaiseCounter : public QObject {
public:
    explicit RaiseCounter(QWidget& window) { window.installEventFilter(this); }
    int raised = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange) ++raised;
        return false;
    }
};

// Runs `during` once, from the event loop, when the first progress caption
// of a picture that takes long shows; then waits for the job to leave.
void WhileDrawing(DesktopProgram& program, QObject* context, const std::function<void()>& during) {
    ChooseQualityAndSize(program, "  1:超ハイクオリティ", "100:フルスクリーン");
    bool done = false;
    const QMetaObject::Connection connection =
        QObject::connect(&program.Dialog(), &QWidget::windowTitleChanged, context, [&](const QString& title) {
            if (done || !title.contains(CountMark)) return;
            done = true;
            during();
        });
    program.Dialog().Command(Command::Start).click();
    QTRY_VERIFY_WITH_TIMEOUT(done && !program.Core().Job().Running(), PictureTimeout);
    QObject::disconnect(connection);
}

void DrawFastPicture(DesktopProgram& program) {
    ChooseQualityAndSize(program, " 32:ラフレイアウト", "100:フルスクリーン");
    program.Dialog().Command(Command::Start).click();
    QTRY_VERIFY_WITH_TIMEOUT(Caption(program).startsWith(QStringLiteral("描画終了！(1)")), PictureTimeout);
    QTRY_VERIFY(!program.Core().Job().Running());
}

void PressEscape(QWidget& window) {
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier,
                                                       QStringLiteral("\x1b")));
}

}  // namespace

class WindowSystemTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplicationFonts(); }

    // Alt+F4 or a close request hides the render window; while a picture is
    // being drawn it cancels it too, as ESC does, instead of letting it go
    // on unseen.
    void closingTheRenderWindow_data() {
        QTest::addColumn<bool>("whileDrawing");
        QTest::addColumn<QString>("caption");
        QTest::newRow("while drawing") << true << QStringLiteral("キャンセルしました。");
        QTest::newRow("after the picture") << false << QStringLiteral("描画終了！(1)ﾌｧｲﾙ - ");
    }
    void closingTheRenderWindow() {
        QFETCH(bool, whileDrawing);
        QFETCH(QString, caption);
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        RenderWindowWidget& render = program->Render();
        // The close arrives through the event queue, at one of the job's yields.
        if (whileDrawing) {
            WhileDrawing(*program, this, [&] { QTimer::singleShot(0, &render, &QWidget::close); });
        } else {
            DrawFastPicture(*program);
            render.close();
        }

        QVERIFY(!render.isVisible());
        QVERIFY(Caption(*program).startsWith(caption));
        QVERIFY(program->Dialog().Command(Command::Start).isEnabled());
        QVERIFY(!program->Core().State().job.active);
        // The next start shows the window again.
        DrawFastPicture(*program);
        QVERIFY(render.isVisible());
    }

    // A click on a finished picture (which a window manager answers by
    // raising the render window) brings the parameter window back above it;
    // while drawing, the render window stays on top.
    void finishedPictureKeepsParameterWindowReachable() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        RaiseCounter dialog(program->Dialog());
        RenderWindowWidget& render = program->Render();

        int raisedByPressWhileDrawing = -1;
        WhileDrawing(*program, this, [&] {
            const int before = dialog.raised;
            QTest::mousePress(&render, Qt::LeftButton, {}, QPoint(20, 20));
            QTest::mouseRelease(&render, Qt::LeftButton, {}, QPoint(20, 20));
            raisedByPressWhileDrawing = dialog.raised - before;
            PressEscape(render);
        });
        QCOMPARE(raisedByPressWhileDrawing, 0);

        DrawFastPicture(*program);
        const QString finished = Caption(*program);
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
            const int before = dialog.raised;
            QTest::mouseClick(&render, button, {}, QPoint(20, 20));
            QCOMPARE(dialog.raised, before + 1);
        }
        // Activating the window (a click on an inactive one) does the same,
        // and none of it cancels the finished picture.
        const int before = dialog.raised;
        render.activateWindow();
        QTRY_VERIFY(dialog.raised > before);
        QCOMPARE(Caption(*program), finished);
        QVERIFY(program->Dialog().Command(Command::Save).isEnabled());
    }

    // The start position counts the frame the window system puts around the
    // window: the frame's lower right corner stands 800 twips above the
    // bottom of the screen and 80 twips in from its right edge.
    void parameterWindowFrameStandsAtStartPosition() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        ParameterWindow& dialog = program->Dialog();
        QTRY_VERIFY(dialog.frameGeometry().size() != dialog.size());
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QTRY_COMPARE(dialog.frameGeometry().topLeft(), StartPosition(screen, dialog.frameGeometry().size()));
    }
};

QTEST_MAIN(WindowSystemTest)
#include "window_system_test.moc"
