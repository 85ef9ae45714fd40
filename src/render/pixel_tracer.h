// How the render job gets the colours of the pixels it paints.
//
// RowAheadTracer traces a picture's pixels ahead of the walk that paints
// them: in walk order, continuously, on its worker threads and on the
// walk's own thread while the walk waits, up to a fixed number of block rows
// ahead, with no barrier between rows. It traces through a PreparedScene of
// the scene, view and switches the picture started with.
//
// The walk re-reads that state after each dispatch of events, the only time
// it can change. When it has changed (the live view change, an object
// switch, a save that rebuilds the scene), the walk restarts the tracing at
// its own position with a PreparedScene of the new state: what lies before
// keeps its colours, what follows is traced again, so a change made between
// two pixels still shows from the next pixel on.
//
// The colours of a block row are kept as the pixel rows they paint: in fine
// mode four rows of the tiles' pixels, in block mode one row with each
// block's colour across its width. Units and points are those of RowPoints.
//
// The last tiles and blocks may reach beyond the picture's right and bottom
// edges; the walk paints them clipped to the window. Their pixels there are
// traced only while the window is larger than the picture (a save during
// the picture may enlarge it), since only then can they show.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "render/pixel_walk.h"
#include "render/worker_threads.h"
#include "scene/scene_tables.h"
#include "scene/view.h"
#include "tracer/prepared_scene.h"

namespace tessaro {

// What a picture's pixels are traced from.
struct TraceSource {
    const Scene& scene;
    const ViewBasis& view;
    const ObjectSwitches& switches;
    bool beyondEdges = false;  // the pixels beyond the picture's edges too
};

class RowAheadTracer {
public:
    // threads < 1: DefaultThreadCount(); the calling thread counts as one.
    // progress(rowsDone, rowsTotal) after each block row painted; may be empty.
    // Each traced pixel is sampled samples x samples times (SamplePixel);
    // with 1 it is the plain tracer's colour.
    explicit RowAheadTracer(int threads, std::function<void(int, int)> progress = {}, int samples = 1);
    ~RowAheadTracer();
    RowAheadTracer(const RowAheadTracer&) = delete;
    RowAheadTracer& operator=(const RowAheadTracer&) = delete;

    // The threads that trace, and those asked for: fewer start when the
    // system is short of threads.
    int Threads() const { return workers_->Count(); }
    int ThreadsAsked() const { return workers_->Asked(); }

    // Starts tracing the picture of `layout`, each traced pixel sampled
    // samples x samples times (0: as many as the tracer was made with).
    void BeginPicture(const WalkLayout& layout, const TraceSource& source, int samples = 0);
    // True when `source` differs from what is traced from now.
    bool Changed(const TraceSource& source) const;
    // Units of block row `row` from `unit` on, and all later rows, are traced
    // from `source` instead.
    void Restart(int row, int unit, const TraceSource& source);
    // Traces the pixels beyond the edges that unit `unit` of row `row` left
    // out, from what it was traced from; the unit is ready.
    void TraceBeyondEdges(int row, int unit);

    // The units of block row `row` traced so far, counted from its start.
    int Ready(int row);
    // Returns once unit `unit` of row `row` is traced, tracing meanwhile, with
    // Ready(row) as it is then. Throws what the unit's trace threw.
    int Await(int row, int unit);
    // The colours of block row `row`: pixel row j of them at
    // Pixels(row) + j * Stride(). Valid for the units Ready(row) counts.
    const std::uint32_t* Pixels(int row) const;
    std::ptrdiff_t Stride() const { return stride_; }

    // Block row `row` is painted: its room goes to a row further ahead.
    void FinishRow(int row);
    // The walk has left the picture: nothing more of it is traced.
    void EndPicture();

private:
    // One block row's colours and what of them is traced.
    struct Slot {
        int row = -1;
        std::vector<std::uint32_t> pixels;
        std::vector<std::uint8_t> itemDone;
        int itemsReady = 0;  // items done in a row from the start
        int kept = 0;        // units traced before a restart in this row
        int failedUnit = -1;
        std::exception_ptr failure;
    };
    // A run of units of one row, traced by one thread.
    struct Item {
        int row = 0;
        int first = 0;
        int last = 0;
        unsigned generation = 0;
        bool beyondEdges = false;
        // Lives while the item is traced: a new scene replaces it only once
        // no thread traces from it any more.
        const PreparedScene* scene = nullptr;
    };

    void WorkerLoop(std::stop_token stop);
    // Takes the next item in walk order if the look-ahead allows one.
    bool TakeItem(Item& item);
    // Traces the item's units; returns the unit whose trace failed, or -1.
    int TraceItem(const Item& item, std::exception_ptr& failure);
    // Traces one unit into its slot: the pixels inside the picture, those
    // beyond its edges, or both. In the fine layout, with `paired`, unit + 4
    // too: the same row of the next block, traced side by side with it.
    void TraceUnit(const PreparedScene& scene, int row, int unit, bool inside, bool beyond, bool paired = false);
    // Remembers what is traced from, for Changed.
    void Remember(const TraceSource& source);
    void Complete(const Item& item, int failedUnit, std::exception_ptr failure);
    // Makes the work handed out so far void and waits until no thread
    // still traces any of it.
    void Invalidate(std::unique_lock<std::mutex>& lock);
    int ReadyLocked(int row) const;
    Slot& SlotOf(int row) { return slots_[static_cast<std::size_t>(row % static_cast<int>(slots_.size()))]; }
    const Slot& SlotOf(int row) const {
        return slots_[static_cast<std::size_t>(row % static_cast<int>(slots_.size()))];
    }

    std::function<void(int, int)> progress_;
    int samples_ = 1;         // what a picture is sampled with unless it says
    int pictureSamples_ = 1;  // what the present picture is sampled with
    std::optional<WorkerThreads> workers_;

    std::mutex mutex_;
    std::condition_variable_any workAvailable_;  // workers wait here, and for their stop
    std::condition_variable itemFinished_;   // the walk waits here
    bool active_ = false;  // a picture is being traced
    unsigned generation_ = 0;
    std::atomic<unsigned> liveGeneration_{0};  // read by tracing threads between units
    int inFlight_ = 0;

    WalkLayout layout_;
    RowPoints points_{WalkLayout{}};
    int unitsPerItem_ = 1;
    int itemsPerRow_ = 0;
    std::ptrdiff_t stride_ = 0;
    std::vector<Slot> slots_;
    std::unique_ptr<const PreparedScene> scene_;
    bool traceBeyond_ = false;
    int walkRow_ = 0;  // rows before it are painted
    int nextRow_ = 0;  // where the next item starts
    int nextUnit_ = 0;

    // What is traced from, for Changed; only the walk's thread uses it.
    std::uint64_t revision_ = 0;
    std::int16_t objects_ = 0;
    ViewBasis view_;
    ObjectSwitches switches_;
    bool beyondEdges_ = false;
};

// When the system started fewer of the tracer's threads than were asked
// for, the one line that tells the user so; nothing when all started.
std::optional<std::string> ShortOfThreadsLine(const RowAheadTracer& tracer);

}  // namespace tessaro
