// The desktop program's windows driven through their widgets: a picture from
// the start button to the finished caption, cancelling with ESC, the popup
// menu's copy commands, the report text and the controls that write the
// settings.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include "gui_fixture.h"
#include "render/picture.h"
#include "render/window_size.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {

// A time of day that stands still, and a monotonic clock whose every
// reading comes `step` seconds after the one before.
class SteppingClock : public Clock {
public:
    explicit SteppingClock(double step) : step_(step) {}
    DayFraction TimeOfDay() override { return tessaro::TimeOfDay(14, 5, 9); }
    double MonotonicSeconds() override { return seconds_ += step_; }
    std::uint64_t TimerReading() override { return 42; }

private:
    double step_;
    double seconds_ = 0;
};

}  // namespace

class WindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplicationFonts(); }

    void startDrawsPictureIntoPreviewClipboardAndReport() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        QGuiApplication::clipboard()->clear();
        QCOMPARE(Caption(*program), QStringLiteral("Tessaro Ver1.0"));

        DrawSmallCoarsePicture(*program);

        const DialogState& dialog = program->Core().State().dialog;
        QCOMPARE(Caption(*program), QString::fromStdString(dialog.caption));
        RenderWindowWidget& render = program->Render();
        QVERIFY(render.isVisible());
        const PixelSize expected = RenderWindowSize(program->Dialog().ScreenSize(), 90);
        QCOMPARE(render.Surface().size(), QSize(expected.width, expected.height));
        QCOMPARE(render.windowFlags().testFlag(Qt::WindowStaysOnTopHint), false);

        // The preview and the clipboard hold the window as it shows the picture.
        const Image shown = render.Capture();
        QCOMPARE(dialog.preview, shown);
        QCOMPARE(program->Dialog().Preview().Picture().size(), render.Surface().size());
        // The blocks cover the whole window, text and all.
        const ObjectSwitches& switches = dialog.settings.switches;
        QCOMPARE(shown, RenderPicture(program->Core().State().scene, program->Core().State().view, switches,
                                      LayoutFor(shown.Width(), shown.Height(), 32), 1));
        QCOMPARE(FromQImage(QGuiApplication::clipboard()->image()), shown);
        for (int command : {Command::Start, Command::Save, Command::NewNumber, Command::Report})
            QVERIFY(program->Dialog().Command(command).isEnabled());

        // The report: sixteen lines, shown by the report button.
        program->Dialog().Command(Command::Report).click();
        QVERIFY(program->Report().isVisible());
        const QString report = program->Report().Text().toPlainText();
        QCOMPARE(report.split(QLatin1Char('\n')).size(), 16);
        QVERIFY(report.startsWith(QStringLiteral("●描画パラメータ")));
        QCOMPARE(report, QString::fromStdString(program->Core().State().report).replace("\r\n", "\n"));
    }

    void fastPictureShowsTimeLeft() {
        // The clock is read once when the picture starts and once per block
        // row: 0.4 s between readings makes a picture of about two seconds.
        SteppingClock clock(0.4);
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop, &clock);
        QStringList progress;
        connect(&program->Dialog(), &QWidget::windowTitleChanged, this, [&](const QString& title) {
            if (title.contains(QStringLiteral("Count="))) progress << title;
        });
        DrawSmallCoarsePicture(*program);

        // Row 0 knows nothing yet; row 1 measured 0.8 s for its one row.
        QVERIFY(progress.size() >= 3);
        QCOMPARE(progress[0], QStringLiteral("0% Count=1 あと 00:00:00"));
        QVERIFY2(!progress[1].endsWith(QStringLiteral("00:00:00")), qPrintable(progress[1]));
    }

    void fineModePaintsTheTracedPicture() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        ChooseQualityAndSize(*program, "  1:超ハイクオリティ", " 90:画面 1/6");
        program->Dialog().Command(Command::Start).click();
        QTRY_VERIFY_WITH_TIMEOUT(Caption(*program).startsWith(FinishedFirstCaption), LongWaitMs);
        const Image shown = program->Render().Capture();
        const ProgramState& state = program->Core().State();
        QCOMPARE(shown, RenderPicture(state.scene, state.view, state.dialog.settings.switches,
                                      LayoutFor(shown.Width(), shown.Height(), 1), 1));
    }

    void escapeCancelsPictureInProgress() {
        QTemporaryDir desktop;
        // The ESC posted at the first progress caption is read at the job's
        // next yield, long before the last pixel.
        auto program = MakeProgram(desktop, nullptr, EveryYield);
        ChooseQualityAndSize(*program, "  1:超ハイクオリティ", " 90:画面 1/6");
        bool sent = false;
        connect(&program->Dialog(), &QWidget::windowTitleChanged, this, [&](const QString& title) {
            if (sent || !title.contains(QStringLiteral("Count="))) return;
            sent = true;
            QCoreApplication::postEvent(&program->Render(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                                           Qt::NoModifier, QStringLiteral("\x1b")));
        });
        program->Dialog().Command(Command::Start).click();

        QTRY_VERIFY_WITH_TIMEOUT(!program->Core().Job().Running() && sent, LongWaitMs);
        QCOMPARE(Caption(*program), QStringLiteral("キャンセルしました。"));
        QVERIFY(program->Dialog().Command(Command::Start).isEnabled());
        QVERIFY(program->Dialog().Command(Command::NewNumber).isEnabled());
        QVERIFY(!program->Dialog().Command(Command::Save).isEnabled());
        QVERIFY(!program->Render().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(program->Core().State().dialog.preview.Empty());
    }

    void menuCommandsCopyWindowImage() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        DrawSmallCoarsePicture(*program);
        RenderWindowWidget& render = program->Render();
        const Image shown = render.Capture();

        QGuiApplication::clipboard()->clear();
        program->Core().RenderWindowCommands().CopyToClipboard();
        QCOMPARE(FromQImage(QGuiApplication::clipboard()->image()), shown);

        program->Core().State().dialog.preview = Image();
        program->Dialog().StateChanged();
        QVERIFY(program->Dialog().Preview().Picture().isNull());
        program->Core().RenderWindowCommands().CopyToPreview();
        QCOMPARE(program->Core().State().dialog.preview, shown);
        QCOMPARE(FromQImage(program->Dialog().Preview().Picture()), shown);
    }

    void rightButtonOpensPopupMenu() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        DrawSmallCoarsePicture(*program);
        program->Core().State().dialog.preview = Image();
        program->Dialog().StateChanged();

        QStringList captions;
        bool timeItemEnabled = false;
        bool copyFound = false;
        // Looks at the open menu, chooses "プレビューへコピー" and closes it.
        QVERIFY(WithPopupMenu(*program, QPoint(10, 10), [&](QMenu& menu) {
            for (QAction* action : menu.actions()) captions << (action->isSeparator() ? "-" : action->text());
            QAction* timeItem = MenuItemAction(menu, "m04");
            timeItemEnabled = timeItem && timeItem->isEnabled();
            if (QAction* copy = MenuItemAction(menu, "m03")) {
                copyFound = true;
                copy->trigger();
            }
        }));
        QVERIFY(copyFound);
        QCOMPARE(captions.size(), 7);
        QCOMPARE(captions.mid(0, 4), QStringList({"キャンセル", "-", "現在の画像をコピー", "-"}));
        QVERIFY2(captions[4].startsWith(QStringLiteral("あと ")), qPrintable(captions[4]));
        QCOMPARE(captions[5], QStringLiteral("閉じる"));
        QCOMPARE(captions[6], QStringLiteral("この点を調べる"));
        QVERIFY(timeItemEnabled);
        QCOMPARE(program->Core().State().dialog.preview, program->Render().Capture());
        QCOMPARE(Caption(*program).startsWith(FinishedFirstCaption), true);
    }

    void japaneseTextHasGlyphs() {
        // Both design fonts must land on a font with Japanese glyphs, or the
        // windows show boxes.
        for (const char* family : {ProportionalGothic, FixedGothic}) {
            const QFontMetrics metrics(DesignFont(family, 9.75));
            for (char32_t c : {U'描', U'ﾌ', U'▼', U'＝'})
                QVERIFY2(metrics.inFontUcs4(c), qPrintable(QFontInfo(DesignFont(family, 9.75)).family()));
        }
    }

    void controlsWriteSettingsAndShowThem() {
        QTemporaryDir desktop;
        auto program = MakeProgram(desktop);
        ParameterWindow& dialog = program->Dialog();
        Settings& settings = program->Core().State().dialog.settings;

        // Unchecking all three object switches disables the start button;
        // checking one enables it again.
        for (int i = 0; i < 3; ++i) dialog.Switch(i).click();
        QCOMPARE(settings.switches, (ObjectSwitches{false, false, false}));
        QVERIFY(!dialog.Command(Command::Start).isEnabled());
        dialog.Switch(1).click();
        QCOMPARE(settings.switches, (ObjectSwitches{false, true, false}));
        QVERIFY(dialog.Command(Command::Start).isEnabled());

        dialog.Series().click();
        QVERIFY(settings.series);
        dialog.List(List::EyeZ).setCurrentIndex(0);
        QCOMPARE(settings.Text(List::EyeZ), std::string("-50"));

        // The data number as typed; Enter adds nothing to the list.
        QTest::keyClicks(dialog.DataNumber().lineEdit(), "4711x");
        QTest::keyClick(dialog.DataNumber().lineEdit(), Qt::Key_Return);
        QCOMPARE(settings.dataNumber, std::string("4711x"));
        QCOMPARE(dialog.DataNumber().count(), 0);

        // A new number shows in the field and in the list.
        dialog.Command(Command::NewNumber).click();
        QCOMPARE(settings.dataNumberList.size(), std::size_t{1});
        QCOMPARE(dialog.DataNumber().count(), 1);
        QCOMPARE(dialog.DataNumber().itemText(0).toStdString(), settings.dataNumberList[0]);
        QCOMPARE(dialog.DataNumber().currentText().toStdString(), settings.dataNumber);
    }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
