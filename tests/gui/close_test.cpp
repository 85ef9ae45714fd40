// Closing the parameter window in the middle of a picture ends the program:
// the event loop returns, the job has left and nothing is left running.
#include "gui_fixture.h"

using namespace tessaro;
using namespace tessaro::test;

class CloseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplicationFonts(); }

    void closingDuringPictureEndsEventLoop() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        ChooseQualityAndSize(*program, "  1:超ハイクオリティ", "100:フルスクリーン");
        bool closed = false;
        connect(&program->Dialog(), &QWidget::windowTitleChanged, this, [&](const QString& title) {
            if (closed || !title.contains(QStringLiteral("Count="))) return;
            closed = true;
            QTimer::singleShot(0, &program->Dialog(), &QWidget::close);
        });
        bool hung = false;
        QTimer::singleShot(120000, this, [&] {
            hung = true;
            QCoreApplication::quit();
        });
        program->Dialog().Command(Command::Start).click();

        QApplication::exec();

        QVERIFY(!hung);
        QVERIFY(closed);
        QVERIFY(program->Core().State().ending);
        QVERIFY(!program->Core().Job().Running());
        QVERIFY(!program->Dialog().isVisible());
        QVERIFY(!program->Render().isVisible());
        QVERIFY(!Caption(*program).startsWith(QStringLiteral("描画終了！")));
    }
};

QTEST_MAIN(CloseTest)
#include "close_test.moc"
