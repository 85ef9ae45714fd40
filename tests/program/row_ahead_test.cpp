// The job traces ahead of its walk and paints in bulk, yet every picture must
// be the plain walk's, pixel for pixel, on any number of threads: also when
// the view, the object switches or the scene change in the middle of a block
// row, and at every dispatch the window must show what the plain walk would
// have painted by then.
#include <random>

#include "program/picture_setup.h"
#include "program/program_fixture.h"
#include "program/reference_walk.h"
#include "render/same_image.h"

namespace tessaro::test {
namespace {

// A program on an in-memory window, drawing data number 4711.
class JobRun {
public:
    struct Setup {
        int qualityIndex = 0;  // 0: fine mode, 1..5: blocks of 2..32
        // A fixed window size; {0, 0}: the size list's share of a 480 x 270
        // screen, as the start and save commands set it.
        PixelSize size{160, 90};
        int sizeIndex = 5;  // of the size list: 100 ... 90
        int threads = 3;
        int samples = 1;  // per axis of each traced pixel
        // Zero: every yield point dispatches. Otherwise the yields are
        // measured on `clock`.
        std::chrono::nanoseconds interval{0};
        std::function<Yielder::TimePoint()> clock;
    };

    explicit JobRun(const Setup& setup)
        : setup_(setup),
          dialog_(&state_),
          platform_{window_, clipboard_, files_, clock_, events_, dialog_, report_},
          tracer_(setup.threads, {}, setup.samples),
          program_(platform_, Options()) {
        state_ = &program_.State();
        if (setup.size.width > 0) window_.FixSize(setup.size);
        dialog_.screen = {480, 270};
        Settings& settings = program_.State().dialog.settings;
        settings.lists[List::Quality].Select(setup.qualityIndex);
        settings.lists[List::Size].Select(setup.sizeIndex);
        settings.dataNumber = "4711";
    }

    // Runs in every dispatch of the walk, numbered from 1; true when it
    // changed the scene, view or switches.
    std::function<bool(Program&, int dispatch)> onDispatch;
    // Also compare what the window shows at each dispatch.
    bool checkEachDispatch = false;

    void Draw() {
        program_.Dialog().Start();
        start_ = Input();
        startSize_ = lastSize_ = ScreenSize();
        events_.hook = [this] { Dispatched(); };
        program_.Job().Form_Activate();
    }

    Program& program() { return program_; }
    const Image& Screen() const { return window_.Screen(); }
    int Dispatches() const { return dispatches_; }

    // The plain walk with the same changes at the same points, and a cancel
    // at `leaveAt` when there was one.
    void ExpectThePlainWalksPicture(std::int64_t leaveAt = -1) const {
        const WalkLayout layout =
            LayoutFor(startSize_.width, startSize_.height, RenderSettingsOf(RecipeOf(program_.State().dialog.settings)).qualityStep);
        ReferenceWalk walk(layout, start_, Image(startSize_.width, startSize_.height, ReferenceWalk::DarkBlue),
                           setup_.samples);
        for (const auto& [point, input] : changes_) walk.ChangeAt(point, input);
        for (const auto& [point, size] : resizes_) walk.ResizeAt(point, size);
        for (const auto& [point, screen] : seen_) walk.SnapshotAt(point);
        if (leaveAt >= 0) walk.LeaveAt(leaveAt);
        EXPECT_TRUE(SameImage(walk.Draw(), Screen()));
        for (const auto& [point, screen] : seen_)
            EXPECT_TRUE(SameImage(walk.Snapshots().at(point), screen)) << "at walk point " << point;
    }

private:
    ProgramOptions Options() {
        ProgramOptions options;
        options.userDesktop = "/tmp";
        options.yieldInterval = setup_.interval;
        options.yieldClock = setup_.clock;
        options.tracer = &tracer_;
        return options;
    }

    TraceInput Input() const {
        const ProgramState& state = program_.State();
        return {state.scene, state.view, state.dialog.settings.switches};
    }

    void Dispatched() {
        // The capture after the walk, and commands that yield inside a
        // dispatch, dispatch again at the point the walk is at: not walk steps.
        const std::int64_t point = program_.Job().WalkPoint();
        if (point == 0 || point == lastPoint_) return;
        lastPoint_ = point;
        ++dispatches_;
        if (checkEachDispatch) seen_.emplace_back(point, window_.Screen());
        if (onDispatch && onDispatch(program_, dispatches_)) changes_.emplace_back(point, Input());
        if (!(ScreenSize() == lastSize_)) resizes_.emplace_back(point, lastSize_ = ScreenSize());
    }

    PixelSize ScreenSize() const { return {window_.Screen().Width(), window_.Screen().Height()}; }

    Setup setup_;
    const ProgramState* state_ = nullptr;
    MemoryRenderWindow window_;
    MemoryClipboard clipboard_;
    FakeFiles files_;
    FakeClock clock_;
    HookEvents events_;
    FakeDialog dialog_;
    FakeReport report_;
    Platform platform_;
    RowAheadTracer tracer_;
    Program program_;

    TraceInput start_;
    std::vector<std::pair<std::int64_t, TraceInput>> changes_;
    std::vector<std::pair<std::int64_t, Image>> seen_;
    std::vector<std::pair<std::int64_t, PixelSize>> resizes_;
    PixelSize startSize_, lastSize_;
    std::int64_t lastPoint_ = -1;
    int dispatches_ = 0;
};

void TurnEye(Program& program, int x) {
    program.State().dialog.settings.Choose(List::EyeX, std::to_string(x));
    program.Dialog().ApplyEye();
}
void ToggleSwitch(Program& program, int index) {
    ObjectSwitches& s = program.State().dialog.settings.switches;
    bool& on = index == 0 ? s.ground : index == 1 ? s.spheres : s.cubes;
    on = !on;
    program.Dialog().SwitchesChanged();
}
void SaveWithObjects(Program& program, int objects) {
    program.State().dialog.settings.Choose(List::ObjectCount, std::to_string(objects));
    program.Dialog().SaveToDesktop();
}
// A save after choosing another size also resizes the window.
void SaveWithSize(Program& program, int sizeIndex) {
    program.State().dialog.settings.lists[List::Size].Select(sizeIndex);
    program.Dialog().SaveToDesktop();
}

// Every yield point dispatches, so the changes fall on chosen points.
JobRun::Setup EveryPoint(int qualityIndex, PixelSize size, int threads) {
    JobRun::Setup setup;
    setup.qualityIndex = qualityIndex;
    setup.size = size;
    setup.threads = threads;
    return setup;
}

struct Case {
    const char* name;
    int qualityIndex;
    PixelSize size;
    int threads;
    int atPoint;  // walk point of the change (0: none)
    std::function<void(Program&)> change;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Draws the case's picture, making its change at its walk point.
void DrawWithTheChange(JobRun& run, const Case& c) {
    run.onDispatch = [&](Program& program, int dispatch) {
        if (dispatch != c.atPoint) return false;
        c.change(program);
        return true;
    };
    run.Draw();
}

class RowAheadTest : public ::testing::TestWithParam<Case> {};

TEST_P(RowAheadTest, SamePictureAsThePlainWalk) {
    const Case& c = GetParam();
    JobRun run(EveryPoint(c.qualityIndex, c.size, c.threads));
    DrawWithTheChange(run, c);
    EXPECT_EQ(run.program().State().dialog.caption.find("描画終了！"), 0u);
    run.ExpectThePlainWalksPicture();
}

// 160 x 90 in fine mode: 41 tiles a row, 1 + 17 * 41 = 698 points a row;
// point 2 + 17b + 1 + 4 sy + i comes before pixel i of row sy of tile b is
// painted. With 8-pixel blocks: 21 blocks, 43 points a row.
const int FineMidTileRow = 2 * 698 + 2 + 17 * 30 + 1 + 4 * 1 + 2;  // third block row, tile 30, row 1, pixel 2
const int FineTileStart = 698 + 2 + 17 * 12;                      // second block row, tile 12
const int BlocksMidRow = 5 * 43 + 2 + 2 * 9 + 1;                   // sixth block row, before block 9 is painted
const int BlocksBlockStart = 7 * 43 + 2 + 2 * 15;                  // eighth block row, block 15

// 80 x 45: fine mode 21 tiles, the last wholly beyond the right edge, and
// 358 points a row; block row y = 44 reaches below the bottom edge. With
// 8-pixel blocks, 11 blocks and 23 points a row.
const int FineGrowsRight = 2 * 358 + 2 + 17 * 20 + 1 + 4 * 1 + 1;    // pixel 1 of row 1 of the last tile
const int FineGrowsBottom = 11 * 358 + 2 + 17 * 5 + 1 + 4 * 1 + 2;   // pixel 2 of row 1 (y = 45) of tile 5
const int BlocksGrowRight = 3 * 23 + 2 + 2 * 10 + 1;                 // before the last block is painted

INSTANTIATE_TEST_SUITE_P(
    Changes, RowAheadTest,
    ::testing::Values(
        Case{"FineUnchanged", 0, {160, 90}, 3, 0, nullptr},
        Case{"FineEyeTurnedInATileRow", 0, {160, 90}, 3, FineMidTileRow, [](Program& p) { TurnEye(p, -30); }},
        Case{"FineEyeTurnedAtATile", 0, {160, 90}, 1, FineTileStart, [](Program& p) { TurnEye(p, -30); }},
        Case{"FineSpheresHidden", 0, {160, 90}, 2, FineMidTileRow, [](Program& p) { ToggleSwitch(p, 1); }},
        Case{"FineSceneRebuilt", 0, {160, 90}, 3, FineMidTileRow, [](Program& p) { SaveWithObjects(p, 30); }},
        Case{"BlocksUnchanged", 3, {160, 90}, 3, 0, nullptr},
        Case{"BlocksEyeTurnedBeforeAPaint", 3, {160, 90}, 2, BlocksMidRow, [](Program& p) { TurnEye(p, -30); }},
        Case{"BlocksEyeTurnedAtABlock", 3, {160, 90}, 3, BlocksBlockStart, [](Program& p) { TurnEye(p, -30); }},
        Case{"BlocksSpheresHidden", 3, {160, 90}, 1, BlocksMidRow, [](Program& p) { ToggleSwitch(p, 1); }},
        Case{"BlocksSceneRebuilt", 3, {160, 90}, 3, BlocksBlockStart, [](Program& p) { SaveWithObjects(p, 30); }},
        // Every quality step, odd sizes, the last tiles and blocks cut off.
        Case{"Quality1Odd", 0, {37, 23}, 2, 0, nullptr}, Case{"Quality2Odd", 1, {101, 57}, 3, 0, nullptr},
        Case{"Quality4Odd", 2, {99, 61}, 1, 0, nullptr}, Case{"Quality16Odd", 4, {131, 47}, 2, 0, nullptr},
        Case{"Quality32Odd", 5, {67, 97}, 3, 0, nullptr}, Case{"OnePixel", 0, {1, 1}, 2, 0, nullptr},
        Case{"OneRowOfBlocks", 3, {200, 3}, 3, 0, nullptr},
        // A save that enlarges the window (80 x 45 to 160 x 90) while a tile
        // row or block beyond the picture's edge is still to be painted.
        Case{"FineWindowGrowsAtTheRightEdge", 0, {0, 0}, 2, FineGrowsRight, [](Program& p) { SaveWithSize(p, 3); }},
        Case{"FineWindowGrowsAtTheBottomEdge", 0, {0, 0}, 3, FineGrowsBottom, [](Program& p) { SaveWithSize(p, 3); }},
        Case{"BlocksWindowGrowsAtTheRightEdge", 3, {0, 0}, 2, BlocksGrowRight, [](Program& p) { SaveWithSize(p, 3); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Sampled pictures: the plain walk with each traced pixel the plain tracer
// averaged, also across changes in the middle of a row.
TEST(RowAheadJob, SampledPicturesAreThePlainWalkAveraged) {
    const Case cases[] = {
        {"FineEyeTurnedInATileRow", 0, {160, 90}, 3, FineMidTileRow, [](Program& p) { TurnEye(p, -30); }},
        {"BlocksSceneRebuilt", 3, {160, 90}, 2, BlocksBlockStart, [](Program& p) { SaveWithObjects(p, 30); }},
        {"Quality2Odd", 1, {101, 57}, 3, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobRun::Setup setup = EveryPoint(c.qualityIndex, c.size, c.threads);
        setup.samples = 2;
        JobRun run(setup);
        DrawWithTheChange(run, c);
        EXPECT_EQ(run.program().State().dialog.caption.find("描画終了！"), 0u);
        run.ExpectThePlainWalksPicture();
    }
}

TEST(RowAheadJob, AFailureAheadOfTheWalkThatAChangeMakesVoidIsNeverSeen) {
    // In the yield before block 9 of the sixth row is painted, the scene is
    // broken; in the next yield, the start of block 10, it is mended again.
    // No trace of the walk falls in between, so no failure may show, however
    // far ahead the broken scene was traced.
    for (int threads : {1, 2, 3}) {
        JobRun run(EveryPoint(3, {160, 90}, threads));
        Scene kept;
        run.onDispatch = [&](Program& program, int dispatch) {
            Scene& scene = program.State().scene;
            if (dispatch == BlocksMidRow) {
                kept = scene;
                BreakScene(scene);
            } else if (dispatch == BlocksMidRow + 1) {
                const std::uint64_t revision = scene.revision;
                scene = kept;
                scene.revision = revision + 1;
            }
            return false;  // nothing traced in between: the picture is the unchanged one
        };
        run.Draw();
        EXPECT_EQ(run.program().State().dialog.caption.find("描画終了！"), 0u) << threads << " threads";
        run.ExpectThePlainWalksPicture();
    }
}

// A run with 5 ms yields on a clock that moves on by 0 to 3 ms at each
// reading, so that they dispatch now and then, wherever the walk happens to
// be; quality, size and threads drawn from `rng`. One window in three takes
// its size from the size list, so that saves resize it.
JobRun::Setup JumpySetup(std::mt19937& rng, int qualities, PixelSize least, PixelSize spread) {
    JobRun::Setup setup;
    setup.qualityIndex = static_cast<int>(rng() % static_cast<unsigned>(qualities));
    setup.size = {least.width + static_cast<int>(rng() % static_cast<unsigned>(spread.width)),
                  least.height + static_cast<int>(rng() % static_cast<unsigned>(spread.height))};
    if (rng() % 3 == 0) {
        setup.size = {0, 0};
        setup.sizeIndex = 3 + static_cast<int>(rng() % 3);
    }
    setup.threads = 1 + static_cast<int>(rng() % 3);
    setup.interval = std::chrono::milliseconds(5);
    auto clockRng = std::make_shared<std::mt19937>(rng());
    auto now = std::make_shared<Yielder::TimePoint>();
    setup.clock = [clockRng, now] {
        *now += std::chrono::milliseconds((*clockRng)() % 4);
        return *now;
    };
    return setup;
}

TEST(RowAheadJob, DispatchesAnywhereSeeWhatThePlainWalkPaintedByThen) {
    constexpr int Seeds = 60;
    int dispatches = 0;
    for (unsigned seed = 1; seed <= Seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        JobRun run(JumpySetup(rng, 6, {1, 1}, {120, 80}));
        run.checkEachDispatch = true;
        // About one dispatch in three changes something.
        run.onDispatch = [&rng](Program& program, int) {
            switch (rng() % 12) {
                case 0: TurnEye(program, static_cast<int>(rng() % 21) * 5 - 50); return true;
                case 1: ToggleSwitch(program, static_cast<int>(rng() % 3)); return true;
                case 2: SaveWithObjects(program, 2 + static_cast<int>(rng() % 49)); return true;
                case 3: SaveWithSize(program, static_cast<int>(rng() % 6)); return true;
                default: return false;
            }
        };
        run.Draw();
        dispatches += run.Dispatches();
        EXPECT_EQ(run.program().State().dialog.caption.find("描画終了！"), 0u);
        run.ExpectThePlainWalksPicture();
    }
    // Small pictures may finish before the first dispatch; most must not.
    EXPECT_GT(dispatches, 3 * Seeds);
}

TEST(RowAheadJob, ACancelAnywhereLeavesAtTheNextBlockStart) {
    constexpr int Seeds = 30;
    for (unsigned seed = 1; seed <= Seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        JobRun run(JumpySetup(rng, 3, {40, 20}, {80, 60}));
        run.checkEachDispatch = true;
        const int cancelAt = 1 + static_cast<int>(rng() % 20);
        std::int64_t cancelPoint = -1;
        run.onDispatch = [&](Program& program, int dispatch) {
            if (dispatch == 2) TurnEye(program, 0);
            if (dispatch == cancelAt) {
                cancelPoint = program.Job().WalkPoint();
                program.RenderWindowCommands().Cancel();
            }
            return dispatch == 2;
        };
        run.Draw();
        if (cancelPoint < 0) continue;  // the picture ended first
        EXPECT_EQ(run.program().State().dialog.caption, "キャンセルしました。");
        run.ExpectThePlainWalksPicture(cancelPoint);
    }
}

}  // namespace
}  // namespace tessaro::test
