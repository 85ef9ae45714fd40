#include "program/render_job.h"

#include <algorithm>
#include <new>

#include "program/picture_log.h"
#include "program/picture_setup.h"
#include "program/report_text.h"
#include "render/desktop_save.h"
#include "scene/conversions.h"

namespace tessaro {

namespace {

// Recoveries in a row without a finished picture before the job gives up.
constexpr int RecoveryLimit = 10;

std::string Decimal(int value) { return std::to_string(value); }

// A count of rows as the estimate takes it: rounded to single precision,
// then used in double arithmetic.
double RowsAsSingle(double rows) { return static_cast<double>(static_cast<float>(rows)); }

}  // namespace

std::vector<std::string> InformationLines(const Settings& settings, DayFraction now, const Texts& texts) {
    const ObjectSwitches& s = settings.switches;
    return {
        texts.String(TextId::InfoCancel),
        texts.String(TextId::InfoObjects) + settings.Text(List::ObjectCount) + texts.String(TextId::InfoSpread) +
            settings.Text(List::SpreadX) + "/" + settings.Text(List::SpreadY) + "/" + settings.Text(List::SpreadZ) +
            texts.String(TextId::InfoZoom) + settings.Text(List::Zoom),
        texts.String(TextId::InfoKinds) + (s.ground ? "1" : "0") + (s.spheres ? "1" : "0") + (s.cubes ? "1" : "0") +
            texts.String(TextId::InfoKindNames),
        texts.String(TextId::InfoQuality) + settings.Text(List::Quality),
        texts.String(TextId::InfoSize) + settings.Text(List::Size),
        texts.String(TextId::InfoStart) + texts.Clock(now),
        " ",
        texts.String(TextId::InfoBanner),
    };
}

std::string ProgressCaption(int y, int height, int pictureCount, DayFraction remaining, const Texts& texts) {
    // y / H as a single-precision fraction, shown as a whole percentage.
    const float fraction = height > 0 ? static_cast<float>(static_cast<double>(y) / height) : 1.0f;
    const int percent = RoundHalfEven32(static_cast<double>(fraction) * 100);
    return Decimal(percent) + "% Count=" + Decimal(pictureCount) + " " + texts.String(TextId::Remaining) +
           FormatClock(remaining);
}

// The pixel walk of one picture, with the job's yields, cancel checks,
// progress captions and end estimate at its steps.
//
// It takes the steps of WalkPicture, but not one at a time. Colours come
// from the row-ahead tracer, and painting waits until it is seen: until the
// next dispatch of events, the job's leaving, or the end of the block row,
// when the row goes to the window in one copy. A yield point dispatches
// only when the yielder is due; the rest pass in bulk, as far as the traced
// colours reach. Handlers run only inside a dispatch, so the cancel flag and
// the scene, view and switches are read again only after one: a change made
// there is traced from the next pixel on, and a cancel there is obeyed at
// the next block's start, after the rest of the block is painted.
class JobWalk {
public:
    explicit JobWalk(RenderJob& job)
        : job_(job),
          state_(job.state_),
          window_(job.platform_.renderWindow),
          tracer_(job.tracer_),
          layout_(job.layout_),
          points_(job.layout_) {}

    // True when the walk reached the picture's end, false when the job left.
    bool Walk() {
        tracer_.BeginPicture(layout_, Source());
        for (int row = 0; row < points_.rows; ++row) {
            if (!BeginRow(row) || !WalkRow(row)) return false;
            tracer_.FinishRow(row);
        }
        return true;
    }

private:
    // The yield at the start of block row y, then the cancel check, the
    // progress captions and, at the third row, the end estimate.
    bool BeginRow(int row) {
        const int s = layout_.step;
        const int y = row * s;
        job_.walkPoint_ = static_cast<std::int64_t>(row) * (points_.points + 1) + 1;
        const bool dispatched = job_.yielder_.Yield();
        if (job_.ShouldLeave()) return false;
        if (dispatched) Reread(row, 0, -1);
        // The estimate measures the picture's own work: start-up work before
        // its first row, and the first row's dispatch (the window's first
        // paint), are not charged to its rows.
        if (row == 0) state_.job.renderStartSeconds = job_.platform_.clock.MonotonicSeconds();
        job_.ShowProgress(layout_, row, state_.job.renderStartSeconds, state_.job.rowTime);
        const int height = layout_.height;
        if (y == 2 * s) {
            // The estimated end lands on the seventh row of the information text.
            window_.SetTextPosition(0, height / 1.7);
            for (int i = 0; i < 6; ++i) window_.PrintLine("");
            const DayFraction end =
                state_.job.renderStartTime + state_.job.rowTime * RowsAsSingle(height / static_cast<double>(s));
            window_.PrintLine(state_.texts.String(TextId::InfoEnd) + state_.texts.Clock(end));
        }
        return true;
    }

    // The blocks of one row, from the first block's yield to the last paint.
    bool WalkRow(int row) {
        int point = 0;          // the yield point the walk is at
        int dispatchedAt = -1;  // the point of the row's last dispatch
        bool leaving = false;   // a cancel seen: on to the next block start
        painted_ = 0;
        while (point < points_.points) {
            if (leaving && points_.BlockStart(point)) {
                Paint(row, points_.PaintedBefore(point));
                return false;
            }
            const bool due = !leaving && job_.yielder_.Due();
            if (due && dispatchedAt != point) {
                // What the walk has painted so far is on the window first.
                Paint(row, points_.PaintedBefore(point));
                job_.walkPoint_ = static_cast<std::int64_t>(row) * (points_.points + 1) + 2 + point;
                job_.yielder_.Dispatch();
                dispatchedAt = point;
                if (job_.ShouldLeave()) {
                    if (points_.BlockStart(point)) return false;
                    leaving = true;
                }
                // At a paint point the unit being painted was traced before.
                const int unit = points_.TracedBefore(point);
                Reread(row, unit, points_.BlockStart(point) ? -1 : unit - 1);
                continue;
            }
            int reach = points_.Reach(tracer_.Ready(row));
            if (leaving) reach = std::min(reach, points_.NextBlockStart(point));
            if (reach > point) {
                // One step when the next point is to dispatch too, else all.
                point = due ? point + 1 : reach;
                continue;
            }
            try {
                tracer_.Await(row, points_.TracedBefore(point));
            } catch (...) {
                // Paints before the failed trace stay, as they would have.
                Paint(row, points_.PaintedBefore(point));
                throw;
            }
        }
        Paint(row, points_.PaintedBefore(points_.points));
        return true;
    }

    // What the pixels are to be traced from now. The pixels beyond the
    // picture's edges show only in a window larger than the picture.
    TraceSource Source() const {
        return {state_.scene, state_.view, state_.dialog.settings.switches,
                window_.ClientWidth() > layout_.width || window_.ClientHeight() > layout_.height};
    }

    // After a dispatch: a changed scene, view or switches, or a window grown
    // larger than the picture, are traced with from unit `unit` of the row on.
    // Unit `painting`, traced before, still has pixels to paint.
    void Reread(int row, int unit, int painting) {
        const TraceSource source = Source();
        if (!tracer_.Changed(source)) return;
        job_.sourceChanged_ = true;
        if (source.beyondEdges && painting >= 0) tracer_.TraceBeyondEdges(row, painting);
        tracer_.Restart(row, unit, source);
    }

    // Paints the row's pieces from the last painted one up to `upTo`: whole
    // blocks or tiles in one copy, parts of a tile row by row.
    void Paint(int row, int upTo) {
        const int s = layout_.step;
        const int y = row * s;
        const std::uint32_t* pixels = tracer_.Pixels(row);
        const std::ptrdiff_t stride = tracer_.Stride();
        int from = painted_;
        painted_ = std::max(painted_, upTo);
        if (!layout_.fine) {
            if (upTo > from) window_.PaintPixels(from * s, y, (upTo - from) * s, s, pixels + from * s, 0);
            return;
        }
        while (from < upTo) {
            const int x = from / 16 * 4;
            const int inTile = from % 16;
            if (inTile == 0 && upTo - from >= 16) {
                const int tiles = (upTo - from) / 16;
                window_.PaintPixels(x, y, 4 * tiles, 4, pixels + x, stride);
                from += 16 * tiles;
                continue;
            }
            const int sy = inTile / 4;
            const int i = inTile % 4;
            const int end = std::min(upTo, from + 4 - i);
            window_.PaintPixels(x + i, y + sy, end - from, 1, pixels + sy * stride + x + i, 0);
            from = end;
        }
    }

    RenderJob& job_;
    ProgramState& state_;
    RenderWindow& window_;
    RowAheadTracer& tracer_;
    const WalkLayout layout_;
    const RowPoints points_;
    int painted_ = 0;  // pieces of the current row on the window
};

void RenderJob::ShowProgress(const WalkLayout& layout, int row, double startSeconds, DayFraction& rowTime) {
    const int s = layout.step;
    const int y = row * s;
    const int height = layout.height;
    // Measured to a fraction of a second: a picture of a few seconds still
    // gets a real estimate, also across midnight.
    const double elapsed = platform_.clock.MonotonicSeconds() - startSeconds;
    if (y > 0) rowTime = elapsed / SecondsPerDay / RowsAsSingle(y / static_cast<double>(s));
    const DayFraction remaining = RowsAsSingle((height - y) / static_cast<double>(s)) * rowTime;
    SetCaption(ProgressCaption(y, height, pictureCount_, remaining, state_.texts));
    state_.job.timeItem = state_.texts.String(TextId::Remaining) + FormatClock(remaining);
    platform_.renderWindow.SetTimeItem(state_.job.timeItem);
    platform_.renderWindow.SetProgress(y, height);
}

void RenderJob::SetCaption(std::string caption) {
    state_.dialog.caption = std::move(caption);
    platform_.dialog.StateChanged();
}

bool RenderJob::MayStart() const {
    const std::string& caption = state_.dialog.caption;
    const Texts& texts = state_.texts;
    const bool ended = caption.find(texts[TextId::FinishedMark]) != std::string::npos ||
                       caption == texts[TextId::Cancelled] || caption == texts[TextId::Failed];
    return !ended && !state_.job.active && !state_.job.saving && !state_.ending;
}

void RenderJob::Form_Activate() {
    if (running_) {
        // A cancelled job has not left yet: start after it has, never inside it.
        if (MayStart()) startPending_ = true;
        return;
    }
    while (MayStart()) {
        startPending_ = false;
        state_.job.active = true;
        state_.job.phase = JobPhase::Drawing;
        state_.job.seriesSaveFailed = false;
        state_.job.outOfMemory = false;
        state_.dialog.commandEnabled[Command::Start] = false;
        state_.dialog.commandEnabled[Command::NewNumber] = false;
        platform_.dialog.StateChanged();
        running_ = true;
        RenderScene();
        running_ = false;
        // A start asked for meanwhile still counts only if nothing (another
        // cancel, say) has ruled it out since.
        if (!startPending_) break;
    }
}

Image RenderJob::CaptureWindow() {
    RenderWindow& window = platform_.renderWindow;
    window.Focus();
    Image picture = window.Capture();
    // The clipboard belongs to the desktop: failing to reach it must not cost
    // the picture, which the callers take from here.
    try {
        platform_.clipboard.SetImage(picture);
    } catch (const std::exception& e) {
        state_.LogFailure(std::string("copy to the clipboard: ") + e.what());
    }
    yielder_.Yield();
    return picture;
}

void RenderJob::RenderScene() {
    RenderWindow& window = platform_.renderWindow;
    int recoveries = 0;
    try {
        // Job start: just beyond the screen's top-left corner (-10 twips),
        // on top of other windows.
        window.MoveTo(-1, -1);
        state_.job.cancel = false;
        pictureCount_ = 1;
        window.SetTopmost(true);
        const PixelSize size = PictureSizeOf(window);
        layout_.width = size.width;
        layout_.height = size.height;
    } catch (const std::exception& e) {
        state_.LogFailure(std::string("the picture could not be started: ") + e.what());
        EndAfterFailedRecovery();
        return;
    }
    for (;;) {
        try {
            PreparePicture();
            if (DrawPicture() == PictureEnd::Left) return;
            recoveries = 0;
            if (!CompletePicture()) return;
            // The series goes on with a new scene from the clock; the view
            // and the window stay.
            ++pictureCount_;
            state_.random.ReseedFromClock(platform_.clock.TimerReading());
            BuildScene(SceneParametersOf(RecipeOf(state_.dialog.settings)), state_.random, state_.scene);
        } catch (const std::bad_alloc&) {
            // Not a fault of the scene: a new one needs the same memory.
            state_.LogFailure("the picture failed: not enough memory");
            state_.job.outOfMemory = true;
            EndAfterFailedRecovery();
            return;
        } catch (const std::exception& e) {
            if (ShouldLeave()) return;
            state_.LogFailure(std::string("the picture failed, drawing a new scene: ") + e.what());
            if (++recoveries > RecoveryLimit) {
                EndAfterFailedRecovery();
                return;
            }
            try {
                Recover();
            } catch (const std::exception& recoveryFailure) {
                state_.LogFailure(std::string("no new scene could be made: ") + recoveryFailure.what());
                EndAfterFailedRecovery();
                return;
            }
        }
    }
}

void RenderJob::PreparePicture() {
    RenderWindow& window = platform_.renderWindow;
    window.Focus();
    // Empty the clipboard, and with it the window's background picture.
    platform_.clipboard.Clear();
    window.SetBackground(nullptr);
    window.KeepImage(true);
    window.ClearSurface();
    window.KeepImage(false);
    window.ClearSurface();
    window.Repaint();

    layout_ = LayoutFor(layout_.width, layout_.height, state_.renderSettings.qualityStep);
    state_.job.renderStartTime = platform_.clock.TimeOfDay();
    state_.job.rowTime = 0;
    state_.job.finishedFrom.reset();
    finishedPicture_ = Image();
    sourceChanged_ = false;

    const double clientHeight = window.ClientHeight();
    window.SetFontSize(static_cast<float>(clientHeight) / 28);
    window.SetTextPosition(0, clientHeight / 1.7);
    for (const std::string& line : InformationLines(state_.dialog.settings, platform_.clock.TimeOfDay(), state_.texts))
        window.PrintLine(line);
}

RenderJob::PictureEnd RenderJob::DrawPicture() {
    // However the walk ends, nothing more of the picture is traced.
    struct EndOfPicture {
        RenderJob& job;
        ~EndOfPicture() {
            job.walkPoint_ = 0;
            job.tracer_.EndPicture();
        }
    } end{*this};
    JobWalk walk(*this);
    return walk.Walk() ? PictureEnd::Finished : PictureEnd::Left;
}

bool RenderJob::CompletePicture() {
    platform_.renderWindow.SetProgress(layout_.height, layout_.height);
    // Recorded before the capture's yield, in which a handler may change it.
    if (!sourceChanged_) {
        state_.job.finishedFrom =
            PictureSource{state_.scene.revision, state_.view, state_.dialog.settings.switches, layout_};
        finishedScene_ = state_.scene;
    }
    const double drawingSeconds = platform_.clock.MonotonicSeconds() - state_.job.renderStartSeconds;
    // A picture of a series while the series goes on, or a later one of it.
    const int seriesPlace = state_.dialog.settings.series || pictureCount_ > 1 ? pictureCount_ : 0;
    Image captured = CaptureWindow();
    // The same picture drawn again (the window draws its picture again when
    // it is activated after a save) is still in the file it was saved to.
    if (!state_.job.previewIsFinished || !(captured == state_.dialog.preview)) state_.job.finishedFile.clear();
    state_.dialog.preview = std::move(captured);
    const Image& picture = state_.dialog.preview;
    // Recorded from the lists as they are now: a handler in the capture's
    // yield that changed them leaves the picture unrecorded.
    state_.job.finishedTicket =
        state_.job.finishedFrom
            ? RecordFinishedPicture(state_, picture, {layout_.width, layout_.height}, drawingSeconds, seriesPlace)
            : 0;
    state_.job.previewIsFinished = true;
    finishedPicture_ = picture;
    platform_.dialog.StateChanged();
    platform_.renderWindow.SetTopmost(false);

    if (!(state_.dialog.settings.series && pictureCount_ < SeriesPictures)) {
        EndJob(picture, false);
        return false;
    }
    try {
        const std::string path = SaveWithoutReplacing(platform_.files, state_.dialog.preview, state_.desktopFolder,
                                                      "Tessaro" + FormatCompactClock(platform_.clock.TimeOfDay()));
        NoteSave(state_, SavedAs::SeriesFile, path, true);
    } catch (const std::exception& e) {
        // A series that cannot save stops here and keeps its picture.
        state_.LogFailure(std::string("series save: ") + e.what());
        EndJob(picture, true);
        return false;
    }
    return true;
}

void RenderJob::EndJob(const Image& picture, bool seriesSaveFailed) {
    RenderWindow& window = platform_.renderWindow;
    // The finished picture becomes the background, so it survives repaints.
    window.KeepImage(true);
    window.SetBackground(&picture);
    for (int command : {Command::Start, Command::Save, Command::NewNumber})
        state_.dialog.commandEnabled[static_cast<std::size_t>(command)] = true;
    const DayFraction now = platform_.clock.TimeOfDay();
    state_.report = BuildReport(state_.dialog.settings, state_.job.renderStartTime, now, state_.texts);
    platform_.report.SetText(state_.report);
    state_.job.phase = JobPhase::Finished;
    state_.job.seriesSaveFailed = seriesSaveFailed;
    const Texts& texts = state_.texts;
    finishedCaption_ = texts.String(TextId::FinishedMark) + "(" + Decimal(pictureCount_) +
                       texts.String(TextId::FinishedFiles) + FormatClock(Elapsed(now, state_.job.renderStartTime));
    SetCaption(finishedCaption_ +
               (seriesSaveFailed ? std::string(" ").append(texts[TextId::SaveFailed]) : std::string()));
    platform_.dialog.RestoreAndFocus();
    state_.job.active = false;
}

std::optional<Image> RenderJob::TraceAgain(const PictureSource& from, int samples) {
    const WalkLayout& layout = from.layout;
    const RowPoints points(layout);
    // However it ends, nothing more of the picture is traced.
    struct EndOfTrace {
        RowAheadTracer& tracer;
        ~EndOfTrace() { tracer.EndPicture(); }
    } end{tracer_};
    tracer_.BeginPicture(layout, {state_.scene, from.view, from.switches, false}, samples);
    Image picture(layout.width, layout.height);
    const double startSeconds = platform_.clock.MonotonicSeconds();
    DayFraction rowTime = 0;
    for (int row = 0; row < points.rows; ++row) {
        ShowProgress(layout, row, startSeconds, rowTime);
        // The threads trace ahead; this thread dispatches events while it
        // waits, and traces too.
        int ready = tracer_.Ready(row);
        do {
            yielder_.Yield();
            if (state_.job.saveCancelled || state_.ending) return std::nullopt;
            if (ready < points.units) ready = tracer_.Await(row, ready);
        } while (ready < points.units);
        const int y = row * layout.step;
        if (layout.fine)
            picture.Paint(0, y, layout.width, layout.step, tracer_.Pixels(row), tracer_.Stride());
        else
            picture.Paint(0, y, layout.width, layout.step, tracer_.Pixels(row), 0);
        tracer_.FinishRow(row);
    }
    platform_.renderWindow.SetProgress(layout.height, layout.height);
    return picture;
}

void RenderJob::Recover() {
    // One value of the random source is used up, then a new view and scene.
    state_.random.NextRandom(1);
    const Recipe recipe = RecipeOf(state_.dialog.settings);
    state_.view = ViewOf(recipe, PictureSizeOf(platform_.renderWindow).width, state_.renderSettings);
    BuildScene(SceneParametersOf(recipe), state_.random, state_.scene);
}

void RenderJob::EndAfterFailedRecovery() {
    // Even this must not leave the program stuck: the job ends, the
    // buttons come back and the caption says what happened.
    try {
        platform_.renderWindow.SetTopmost(false);
    } catch (const std::exception&) {
        // A window left on top is a nuisance, not a reason to leave the
        // program stuck: the job ends all the same.
    }
    state_.job.active = false;
    for (int command : {Command::Start, Command::NewNumber})
        state_.dialog.commandEnabled[static_cast<std::size_t>(command)] = true;
    state_.job.phase = JobPhase::Failed;
    SetCaption(state_.texts.String(TextId::Failed));
}

}  // namespace tessaro
