// RowAheadTracer must give the job exactly the picture of the plain tracer,
// also when the view, the object switches or the scene change in the middle
// of a block row.
#include "job/program_fixture.h"
#include "render/picture.h"
#include "scene/build_scene.h"

namespace tessaro::testing {
namespace {

struct Change {
    const char* name;
    int qualityIndex;  // 0: fine mode; 3: 8-pixel blocks
    int atYield;       // the change is made inside this yield (0: none)
    std::function<void(Program&)> change;
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

// Draws the data number 4711 scene in a 160 x 90 window, making the change
// inside the chosen yield.
Image Draw(PixelTracer& tracer, const Change& c) {
    const ProgramState* state = nullptr;
    MemoryRenderWindow window;
    window.FixSize({160, 90});
    MemoryClipboard clipboard;
    FakeFiles files;
    FakeClock clock;
    HookEvents events;
    FakeDialog dialog(&state);
    FakeReport report;
    Platform platform{window, clipboard, files, clock, events, dialog, report};
    Program program(platform, ProgramOptions{"", "/tmp", std::chrono::nanoseconds(0), &tracer});
    state = &program.State();
    program.State().dialog.settings.lists[List::Quality].Select(c.qualityIndex);
    program.State().dialog.settings.dataNumber = "4711";
    events.hook = [&] {
        if (events.calls == c.atYield) c.change(program);
    };
    program.Dialog().Command1_Click(Command::Start);
    program.Job().Form_Activate();
    EXPECT_EQ(program.State().dialog.caption.find("描画終了！"), 0u);
    return window.Screen();
}

class RowAheadTest : public ::testing::TestWithParam<Change> {};

TEST_P(RowAheadTest, SamePictureAsTracingEachPixel) {
    PixelTracer plain;
    RowAheadTracer ahead(3);
    const Image expected = Draw(plain, GetParam());
    EXPECT_TRUE(Draw(ahead, GetParam()) == expected);
}

void TurnEye(Program& program) {
    program.State().dialog.settings.lists[List::EyeX].SelectValue(-30);
    program.Dialog().Command2_Click();
}
void HideSpheres(Program& program) {
    program.State().dialog.settings.switches.spheres = false;
    program.Dialog().Check2_Click(1);
}
void SaveWithMoreObjects(Program& program) {
    program.State().dialog.settings.lists[List::ObjectCount].SelectValue(30);
    program.Dialog().Command1_Click(Command::Save);
}

// The yields fall between pixels: in fine mode 517 is inside a tile row of
// the third block row, in block mode 333 inside the sixth block row.
INSTANTIATE_TEST_SUITE_P(
    Changes, RowAheadTest,
    ::testing::Values(Change{"FineUnchanged", 0, 0, [](Program&) {}}, Change{"BlocksUnchanged", 3, 0, [](Program&) {}},
                      Change{"FineEyeTurned", 0, 517, TurnEye}, Change{"BlocksEyeTurned", 3, 333, TurnEye},
                      Change{"FineSpheresHidden", 0, 517, HideSpheres},
                      Change{"BlocksSpheresHidden", 3, 333, HideSpheres},
                      Change{"FineSceneRebuilt", 0, 517, SaveWithMoreObjects},
                      Change{"BlocksSceneRebuilt", 3, 333, SaveWithMoreObjects}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowAheadTracer, PictureEqualsTheWholePictureTrace) {
    // Without the job: each pixel asked for in walk order.
    Settings settings;
    RandomSource random;
    random.NextRandom(-4711.0f);
    Scene scene;
    BuildScene(settings, random, scene);
    const ViewBasis view = SetUpView(settings, 37, RenderSettings{1, 95, 0});
    for (int quality : {1, 4}) {
        const WalkLayout layout = LayoutFor(37, 23, quality);
        RowAheadTracer ahead(2);
        ahead.BeginPicture(layout);
        const Image expected = RenderPicture(scene, view, settings.switches, layout, 1);
        for (int y = 0; y < 23; y += layout.fine ? 1 : quality)
            for (int x = 0; x < 37; x += layout.fine ? 1 : quality) {
                const Rgb c = ahead.Trace(scene, view, settings.switches, x, y, 37, 23);
                EXPECT_EQ(PackColour(c.red, c.green, c.blue), expected.At(x, y)) << quality << ": " << x << ',' << y;
            }
    }
}

}  // namespace
}  // namespace tessaro::testing
