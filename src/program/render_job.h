// The render job: the render window's activation starts it, and it draws the
// picture block by block, keeps the parameter window's caption and the popup
// menu's time item up to date, captures the finished picture into the
// preview, runs the automatic series and recovers from failures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "program/program_state.h"
#include "render/pixel_tracer.h"
#include "render/pixel_walk.h"
#include "render/platform.h"
#include "render/yielder.h"

namespace tessaro {

// The information text printed at the start of each picture.
std::vector<std::string> InformationLines(const Settings& settings, DayFraction now, const Texts& texts = Texts());

// Caption of the parameter window while a picture is drawn, e.g.
// "42% Count=1 あと 00:03:17".
std::string ProgressCaption(int y, int height, int pictureCount, DayFraction remaining,
                            const Texts& texts = Texts());

class RenderJob {
public:
    RenderJob(ProgramState& state, Platform& platform, Yielder& yielder, RowAheadTracer& tracer)
        : state_(state), platform_(platform), yielder_(yielder), tracer_(tracer) {}

    // The render window became the active window: starts a job unless one is
    // running or the caption marks a finished or cancelled one. A start asked
    // for while a cancelled job is still leaving runs after it has left.
    void Form_Activate();

    // The window's image, captured into the clipboard as well.
    Image CaptureWindow();

    // True while RenderScene is on the stack (also while a cancelled job is
    // on its way out).
    bool Running() const { return running_; }

    // Traces the finished picture again, each traced pixel sampled samples x
    // samples times, on the row-ahead threads while events are dispatched:
    // the caption and the time item show its progress as a picture's do.
    // Returns nothing when it was cancelled (JobState::saveCancelled) or the
    // program is ending. Throws what a trace threw.
    std::optional<Image> TraceAgain(const PictureSource& from, int samples);

    // Of the last finished picture: the caption its job ended with (without
    // a failed series save's note), the scene it was traced from, and
    // whether `image` is that picture, pixel for pixel. A new picture's
    // start forgets the picture.
    const std::string& FinishedCaption() const { return finishedCaption_; }
    const Scene& FinishedScene() const { return finishedScene_; }
    bool IsFinishedPicture(const Image& image) const { return !finishedPicture_.Empty() && image == finishedPicture_; }

    // Inside a dispatch of a picture's walk, the yield point it happens at:
    // the number of yields a yield at every point would have made by then,
    // from 1 at the first block row's start. 0 outside a walk.
    std::int64_t WalkPoint() const { return walkPoint_; }

private:
    enum class PictureEnd { Left, Finished };

    void RenderScene();
    void PreparePicture();
    PictureEnd DrawPicture();
    // The completion of a picture; true when the series goes on.
    bool CompletePicture();
    // Ends the job with its picture; a series stopped by a failed save says so.
    void EndJob(const Image& picture, bool seriesSaveFailed);
    void Recover();
    void EndAfterFailedRecovery();
    // The caption does not mark an ended, cancelled or failed job, and no
    // job is active.
    bool MayStart() const;
    bool ShouldLeave() const { return state_.job.cancel || state_.ending; }
    // The caption and the time item at the start of block row `row`; the
    // row time, measured from `startSeconds` on the monotonic clock, is
    // updated from the second row on.
    void ShowProgress(const WalkLayout& layout, int row, double startSeconds, DayFraction& rowTime);
    void SetCaption(std::string caption);

    friend class JobWalk;

    ProgramState& state_;
    Platform& platform_;
    Yielder& yielder_;
    RowAheadTracer& tracer_;

    bool running_ = false;
    bool startPending_ = false;

    // Variables of one job.
    WalkLayout layout_;
    int pictureCount_ = 0;
    std::int64_t walkPoint_ = 0;
    // What the picture is traced from changed while it was drawn.
    bool sourceChanged_ = false;

    std::string finishedCaption_;
    Scene finishedScene_;
    Image finishedPicture_;  // shares its pixels with the capture in the preview and the window
};

}  // namespace tessaro
