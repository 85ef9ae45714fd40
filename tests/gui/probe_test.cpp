// The probe window opened on a pixel of a finished picture tells what
// --explain tells of it, and draws the pictures of the light terms on the
// worker threads.
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/design_units.h"
#include "gui/probe_window.h"
#include "gui_fixture.h"
#include "program/picture_setup.h"
#include "program/recipe.h"
#include "render/colour.h"
#include "render/pixel_walk.h"
#include "tracer/explain.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {
constexpr int PictureTimeout = 120000;

// The plain picture is one grey, and each term's picture from the gate one
// colour of its own, so that the picture shown tells which it is.
constexpr std::uint32_t PlainColour = PackColour(128, 128, 128);
std::uint32_t TermColour(Component component) { return PackColour(10 + 20 * static_cast<int>(component), 0, 200); }
std::uint32_t ColourOf(std::optional<Component> component) { return component ? TermColour(*component) : PlainColour; }

std::vector<std::optional<Component>> Choices() {
    std::vector<std::optional<Component>> choices{std::nullopt};
    for (Component component : Components) choices.push_back(component);
    return choices;
}

// Data number 4711 at 160 x 90.
ProbedPicture SmallPicture() {
    Recipe recipe;
    recipe.dataNumber = "4711";
    recipe.window = {160, 90};
    const PictureSetup setup = SetUpPicture(recipe);
    return {setup.scene, setup.view, recipe.switches, LayoutFor(160, 90, setup.renderSettings.qualityStep),
            Image(160, 90, PlainColour)};
}

// Stands in for DrawComponent. Each drawing waits at the gate until the
// test lets it through, then gives the term's picture or throws. A drawing
// asked to stop while it waits still gives its picture once let through: a
// result that comes back late.
class Gate {
public:
    Gate() = default;
    // No worker is left waiting.
    ~Gate() {
        const std::lock_guard lock(state_->mutex);
        state_->everyone = true;
        state_->changed.notify_all();
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    ProbeWindow::Drawer Drawer() const {
        return [state = state_](const ComponentSource& source, Component component, int,
                                const std::function<void(int, int)>& progress,
                                std::stop_token stop) -> std::optional<ComponentPicture> {
            // Counts the worker thread when it ends, by then having posted
            // its result to the window.
            struct CountAtExit {
                std::shared_ptr<std::atomic<int>> count;
                ~CountAtExit() {
                    if (count) ++*count;
                }
            };
            thread_local CountAtExit atExit;
            atExit.count = state->ended;
            if (progress) progress(0, source.height);
            std::unique_lock lock(state->mutex);
            const std::size_t mine = state->arrived.size();
            state->arrived.push_back({component, stop});
            state->changed.wait(lock, [&] {
                return state->everyone || state->arrived[mine].released || state->through.contains(component);
            });
            const auto failure = state->through.find(component);
            if (failure != state->through.end() && failure->second) throw std::runtime_error(*failure->second);
            return ComponentPicture{Image(source.width, source.height, TermColour(component)), {}};
        };
    }

    // Lets every drawing of the term through with its picture, now and later.
    void Open(Component component) { Let(component, std::nullopt); }
    // Lets them through throwing `reason`.
    void Fail(Component component, std::string reason) { Let(component, std::move(reason)); }
    // Lets the term's nth drawing (from 1) through with its picture.
    void Release(Component component, int nth) {
        const std::lock_guard lock(state_->mutex);
        Nth(component, nth).released = true;
        state_->changed.notify_all();
    }
    // The drawings of the term that have reached the gate.
    int Arrived(Component component) const {
        const std::lock_guard lock(state_->mutex);
        return static_cast<int>(std::count_if(state_->arrived.begin(), state_->arrived.end(),
                                              [&](const Arrival& arrival) { return arrival.component == component; }));
    }
    // The term's nth drawing was asked to stop.
    bool StopAsked(Component component, int nth) const {
        const std::lock_guard lock(state_->mutex);
        return Nth(component, nth).stop.stop_requested();
    }
    // The worker threads that have ended, each having posted its result.
    int Ended() const { return *state_->ended; }
    // Every drawing that reached the gate has ended.
    bool AllEnded() const {
        const std::lock_guard lock(state_->mutex);
        return *state_->ended == static_cast<int>(state_->arrived.size());
    }

private:
    struct Arrival {
        Component component;
        std::stop_token stop;
        bool released = false;
    };

    void Let(Component component, std::optional<std::string> failure) {
        const std::lock_guard lock(state_->mutex);
        state_->through[component] = std::move(failure);
        state_->changed.notify_all();
    }
    Arrival& Nth(Component component, int nth) const {
        for (Arrival& arrival : state_->arrived)
            if (arrival.component == component && --nth == 0) return arrival;
        throw std::out_of_range("no such drawing at the gate");
    }

    // Shared with the workers, which may outlive the gate.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<Component, std::optional<std::string>> through;  // each term let through, and why it fails
        bool everyone = false;
        std::vector<Arrival> arrived;
        std::shared_ptr<std::atomic<int>> ended = std::make_shared<std::atomic<int>>(0);
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

std::unique_ptr<ProbeWindow> OpenProbe(const Gate& gate) {
    auto probe = std::make_unique<ProbeWindow>(SmallPicture(), 80, 45, 1);
    probe->DrawWith(gate.Drawer());
    probe->show();
    return probe;
}

// Empty when the checked button, and it alone, is the one of the picture
// shown and that picture is the term's; otherwise what is wrong.
QString Disagreement(ProbeWindow& probe) {
    QStringList wrong;
    const std::optional<Component> shown = probe.ShownComponent();
    for (std::optional<Component> choice : Choices()) {
        const QPushButton& button = probe.PictureButton(choice);
        if (button.isChecked() != (choice == shown))
            wrong << button.text() + (button.isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked"));
    }
    if (probe.Shown().pixel(0, 0) != ToQRgb(ColourOf(shown)))
        wrong << QStringLiteral("the picture is not that of ") + probe.PictureButton(shown).text();
    return wrong.join(QStringLiteral("; "));
}

// Where each button and the texts under them lie in the window, once its
// layout has caught up.
QList<QRect> Places(ProbeWindow& probe) {
    QCoreApplication::processEvents();
    QList<QRect> places;
    std::vector<QWidget*> widgets{probe.findChild<QLabel*>(QStringLiteral("summary"))};
    for (std::optional<Component> choice : Choices()) widgets.push_back(&probe.PictureButton(choice));
    for (QWidget* widget : widgets) places << QRect(widget->mapTo(&probe, QPoint(0, 0)), widget->size());
    return places;
}

bool ProgressShown(ProbeWindow& probe) { return probe.findChild<QProgressBar*>()->isVisible(); }

}  // namespace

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
        const PixelStory expected =
            ExplainPixel(state.scene, state.view, state.dialog.settings.switches, 45, 30, width, height, 4, 1);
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
        QVERIFY2(
            summary.contains(QStringLiteral("成分 (%1, %2, %3)").arg(colour.red).arg(colour.green).arg(colour.blue)),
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

        // The popup menu's last item opens it on the pixel under the click,
        // the menu opening within the click or once it has been handled.
        QTimer chooser;
        connect(&chooser, &QTimer::timeout, this, [&chooser] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            chooser.stop();
            const QList<QAction*> actions = menu->actions();
            if (actions.back()->data().toString() == QStringLiteral("m08")) actions.back()->trigger();
            menu->close();
        });
        chooser.start(10);
        QTest::mouseClick(&program->Render(), Qt::RightButton, {}, QPoint(13, 9));
        QTRY_VERIFY(program->Render().Probe());
        const qreal ratio = program->Render().devicePixelRatio();
        QCOMPARE(program->Render().Probe()->Story().px, int(13 * ratio));
        QCOMPARE(program->Render().Probe()->Story().py, int(9 * ratio));
    }

    void controlsKeepTheirPlaces() {
        Gate gate;
        auto probe = OpenProbe(gate);
        QVERIFY(QTest::qWaitForWindowExposed(probe.get()));
        const QList<QRect> before = Places(*probe);
        QVERIFY(!ProgressShown(*probe));

        probe->PictureButton(Component::Diffuse).click();
        QTRY_COMPARE(gate.Arrived(Component::Diffuse), 1);
        QVERIFY(ProgressShown(*probe));
        QVERIFY(!probe->Status().isEmpty());
        QCOMPARE(Places(*probe), before);

        gate.Open(Component::Diffuse);
        QTRY_VERIFY(probe->ShownComponent() == Component::Diffuse);
        QVERIFY(!ProgressShown(*probe));
        QCOMPARE(Places(*probe), before);

        // A message far wider than the window.
        gate.Fail(Component::Depth, std::string(400, 'x'));
        probe->PictureButton(Component::Depth).click();
        QTRY_VERIFY(!probe->Drawing());
        QVERIFY(probe->Status().contains(QStringLiteral("xxx")));
        QCOMPARE(Places(*probe), before);
        QTRY_VERIFY(gate.AllEnded());
    }

    // A picture asked for, then another before it is back: the first one's
    // result, however late, is never shown, nor that of an earlier request
    // for the term drawn now.
    void onlyTheLastRequestIsShown() {
        Gate gate;
        auto probe = OpenProbe(gate);
        // Completes a stopped drawing of the term, and lets the window hear
        // of it; only the request under way may change the picture.
        const auto lateResult = [&](Component component, int nth, std::optional<Component> drawing) {
            QVERIFY(gate.StopAsked(component, nth));
            const int ended = gate.Ended();
            gate.Release(component, nth);
            QTRY_COMPARE(gate.Ended(), ended + 1);
            QCoreApplication::processEvents();
            QVERIFY(probe->Drawing());
            QVERIFY2(probe->Status().contains(probe->PictureButton(drawing).text()), qPrintable(probe->Status()));
            QVERIFY2(Disagreement(*probe).isEmpty(), qPrintable(Disagreement(*probe)));
        };

        probe->PictureButton(Component::Diffuse).click();
        QTRY_COMPARE(gate.Arrived(Component::Diffuse), 1);
        probe->PictureButton(Component::Depth).click();
        QTRY_COMPARE(gate.Arrived(Component::Depth), 1);
        lateResult(Component::Diffuse, 1, Component::Depth);
        if (QTest::currentTestFailed()) return;
        QVERIFY(!probe->ShownComponent());
        gate.Release(Component::Depth, 1);
        QTRY_VERIFY(probe->ShownComponent() == Component::Depth);
        QVERIFY2(Disagreement(*probe).isEmpty(), qPrintable(Disagreement(*probe)));

        // Diffuse, the distance picture (drawn: shown at once), diffuse again.
        probe->PictureButton(Component::Diffuse).click();
        QTRY_COMPARE(gate.Arrived(Component::Diffuse), 2);
        probe->PictureButton(Component::Depth).click();
        probe->PictureButton(Component::Diffuse).click();
        QTRY_COMPARE(gate.Arrived(Component::Diffuse), 3);
        lateResult(Component::Diffuse, 2, Component::Diffuse);
        if (QTest::currentTestFailed()) return;
        QVERIFY(probe->ShownComponent() == Component::Depth);
        gate.Release(Component::Diffuse, 3);
        QTRY_VERIFY(probe->ShownComponent() == Component::Diffuse);
        QVERIFY2(Disagreement(*probe).isEmpty(), qPrintable(Disagreement(*probe)));
        QTRY_VERIFY(gate.AllEnded());
    }

    void aFailedTermSaysSo() {
        Gate gate;
        auto probe = OpenProbe(gate);
        gate.Open(Component::Object);
        probe->PictureButton(Component::Object).click();
        QTRY_VERIFY(probe->ShownComponent() == Component::Object);

        // The picture shown before stays, with its button.
        gate.Fail(Component::Diffuse, "no memory for 160 x 90");
        probe->PictureButton(Component::Diffuse).click();
        QTRY_VERIFY(!probe->Drawing());
        QCOMPARE(probe->Status(), QStringLiteral("拡散光を描けませんでした：no memory for 160 x 90"));
        QVERIFY(probe->ShownComponent() == Component::Object);
        QVERIFY2(Disagreement(*probe).isEmpty(), qPrintable(Disagreement(*probe)));
        QVERIFY(!ProgressShown(*probe));

        // Asked for again, it is drawn anew and the message goes.
        gate.Open(Component::Diffuse);
        probe->PictureButton(Component::Diffuse).click();
        QTRY_VERIFY(probe->ShownComponent() == Component::Diffuse);
        QVERIFY(probe->Status().isEmpty());
        QTRY_VERIFY(gate.AllEnded());
    }

    // After each step the checked button is the picture shown's.
    void checkedButtonIsThePictureShown() {
        Gate gate;
        auto probe = OpenProbe(gate);
        ProbeWindow& window = *probe;
        const auto click = [&window](std::optional<Component> choice) { window.PictureButton(choice).click(); };
        struct Step {
            const char* name;
            std::function<void()> act;
            std::optional<Component> shown;
            bool drawing;
        };
        const std::vector<Step> steps{
            {"opened", [] {}, std::nullopt, false},
            {"a term asked for",
             [&] {
                 click(Component::Diffuse);
                 QTRY_COMPARE(gate.Arrived(Component::Diffuse), 1);
             },
             std::nullopt, true},
            {"the same term asked for again", [&] { click(Component::Diffuse); }, std::nullopt, true},
            {"the plain picture's button, checked, clicked", [&] { click(std::nullopt); }, std::nullopt, false},
            {"the term asked for once more",
             [&] {
                 click(Component::Diffuse);
                 QTRY_COMPARE(gate.Arrived(Component::Diffuse), 2);
             },
             std::nullopt, true},
            {"it comes back",
             [&] {
                 gate.Open(Component::Diffuse);
                 QTRY_VERIFY(!window.Drawing());
             },
             Component::Diffuse, false},
            {"its button, checked, clicked", [&] { click(Component::Diffuse); }, Component::Diffuse, false},
            {"another term asked for",
             [&] {
                 click(Component::Shadow);
                 QTRY_COMPARE(gate.Arrived(Component::Shadow), 1);
             },
             Component::Diffuse, true},
            {"the shown picture's button clicked", [&] { click(Component::Diffuse); }, Component::Diffuse, false},
            {"the plain picture", [&] { click(std::nullopt); }, std::nullopt, false},
            {"a term drawn before", [&] { click(Component::Diffuse); }, Component::Diffuse, false},
            {"a term that fails",
             [&] {
                 gate.Fail(Component::Normal, "broken");
                 click(Component::Normal);
                 QTRY_VERIFY(!window.Drawing());
             },
             Component::Diffuse, false},
        };
        for (const Step& step : steps) {
            step.act();
            if (QTest::currentTestFailed()) QFAIL(step.name);
            QCoreApplication::processEvents();
            const QString wrong = Disagreement(window);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(step.name, wrong)));
            QVERIFY2(window.ShownComponent() == step.shown, step.name);
            QVERIFY2(window.Drawing() == step.drawing, step.name);
        }
        // The stopped drawings were asked to stop, and each term asked for
        // while it was drawn was drawn once.
        QVERIFY(gate.StopAsked(Component::Diffuse, 1));
        QVERIFY(gate.StopAsked(Component::Shadow, 1));
        QCOMPARE(gate.Arrived(Component::Diffuse), 2);
        gate.Open(Component::Shadow);
        QTRY_VERIFY(gate.AllEnded());
        QCoreApplication::processEvents();
        QVERIFY(window.ShownComponent() == Component::Diffuse);
    }

    // The window closed while a picture is drawn goes at once; the worker,
    // stopped, ends later on its own and what it posts reaches nothing.
    void closedWhileDrawing() {
        Gate gate;
        QPointer<ProbeWindow> probe = OpenProbe(gate).release();
        probe->PictureButton(Component::Diffuse).click();
        QTRY_COMPARE(gate.Arrived(Component::Diffuse), 1);
        probe->close();
        QTRY_VERIFY(probe.isNull());
        QVERIFY(gate.StopAsked(Component::Diffuse, 1));
        gate.Open(Component::Diffuse);
        QTRY_VERIFY(gate.AllEnded());
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(ProbeTest)
#include "probe_test.moc"
