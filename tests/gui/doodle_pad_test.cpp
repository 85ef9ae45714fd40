// The doodle pad: the pen and grid rules, and what presses and moves paint.
#include <QMouseEvent>

#include "gui/doodle_pad.h"
#include "gui/report_window.h"
#include "gui_fixture.h"

using namespace tessaro;

namespace {

void Move(QWidget& widget, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

}  // namespace

class DoodlePadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplicationFonts(); }

    void gridHit_data() {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<bool>("hit");
        QTest::newRow("x on the grid") << 16.0f << 3.0f << true;
        QTest::newRow("y on the grid") << 3.0f << 0.0f << true;
        QTest::newRow("neither") << 3.0f << 5.0f << false;
        QTest::newRow("x 4.5 rounds to even 4") << 4.5f << 3.0f << false;
        QTest::newRow("x 7.5 rounds to 8") << 7.5f << 3.0f << true;
        QTest::newRow("x 8.5 rounds to even 8") << 8.5f << 3.0f << true;
        QTest::newRow("negative multiple") << -8.0f << 3.0f << true;
        QTest::newRow("negative non-multiple") << -4.0f << 3.0f << false;
        QTest::newRow("y 15.5 rounds to 16") << 3.0f << 15.5f << true;
    }
    void gridHit() {
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(bool, hit);
        QCOMPARE(GridHit(x, y), hit);
    }

    void penColourDrawsYellowOnlyOnBackground() {
        QCOMPARE(PenColour(Colour::DarkBlue), Colour::Yellow);
        for (std::uint32_t under : {Colour::Yellow, Colour::White, Doodle::Outside, PackColour(0, 0, 127)})
            QCOMPARE(PenColour(under), Colour::DarkBlue);
    }

    void pressesAndMovesPaintThePad() {
        ReportWindowWidget window;
        window.show();
        DoodlePad& pad = window.Pad();
        QCOMPARE(pad.ReadPixel(50, 50), Colour::DarkBlue);

        // A press on dark blue paints a yellow dot 10 pixels across.
        QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(pad.PenDown());
        QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(!pad.PenDown());
        QCOMPARE(pad.ReadPixel(50, 50), Colour::Yellow);
        QCOMPARE(pad.ReadPixel(53, 50), Colour::Yellow);
        QCOMPARE(pad.ReadPixel(58, 50), Colour::DarkBlue);

        // A press on yellow paints dark blue.
        QTest::mousePress(&pad, Qt::RightButton, {}, QPoint(50, 50));
        QTest::mouseRelease(&pad, Qt::RightButton, {}, QPoint(50, 50));
        QCOMPARE(pad.ReadPixel(50, 50), Colour::DarkBlue);

        // A move without a button: a white box where x is a multiple of 8,
        // nothing where neither x nor y is.
        Move(pad, QPointF(64, 37), Qt::NoButton);
        QCOMPARE(pad.ReadPixel(64, 37), Colour::White);
        QCOMPARE(pad.ReadPixel(72, 45), Colour::White);
        Move(pad, QPointF(203, 101), Qt::NoButton);
        QCOMPARE(pad.ReadPixel(203, 101), Colour::DarkBlue);

        // Dragging onto a grid line: the box comes first, so the pen finds
        // white under it and paints dark blue.
        QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(250, 101));
        Move(pad, QPointF(256, 101), Qt::LeftButton);
        QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(256, 101));
        QCOMPARE(pad.ReadPixel(256, 101), Colour::DarkBlue);
        QCOMPARE(pad.ReadPixel(264, 109), Colour::White);
    }
};

QTEST_MAIN(DoodlePadTest)
#include "doodle_pad_test.moc"
