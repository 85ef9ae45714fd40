#include "render/pixel_tracer.h"

#include <algorithm>

#include "render/picture.h"

namespace tessaro {

namespace {

// Traced pixels per item: enough to outweigh handing the item out, which
// takes the lock that the walk and the other threads take too (at 128
// pixels, about 15 microseconds of tracing, two threads spent a fifth more
// processor time than one on the same picture), few enough that the walk
// never waits long for the one it needs.
constexpr int PixelsPerItem = 512;
// Block rows traced ahead of the walk at least; more when a row holds too
// few items to keep every thread busy.
constexpr int MinRowsAhead = 8;
constexpr int ItemsAheadPerThread = 4;

}  // namespace

RowAheadTracer::RowAheadTracer(int threads, std::function<void(int, int)> progress, int samples)
    : progress_(std::move(progress)), samples_(samples) {
    // Started last, once everything the workers use is set up.
    workers_.emplace(threads, [this](std::stop_token stop) { WorkerLoop(stop); });
}

RowAheadTracer::~RowAheadTracer() { workers_->Join(); }

void RowAheadTracer::BeginPicture(const WalkLayout& layout, const TraceSource& source, int samples) {
    std::unique_lock lock(mutex_);
    active_ = false;
    Invalidate(lock);
    lock.unlock();

    auto prepared = std::make_unique<const PreparedScene>(source.scene, source.view, source.switches, layout.width,
                                                          layout.height);
    Remember(source);

    lock.lock();
    layout_ = layout;
    pictureSamples_ = samples > 0 ? samples : samples_;
    points_ = RowPoints(layout);
    unitsPerItem_ = layout.fine ? PixelsPerItem / 4 : PixelsPerItem;
    itemsPerRow_ = (points_.units + unitsPerItem_ - 1) / unitsPerItem_;
    stride_ = static_cast<std::ptrdiff_t>(points_.blocks) * layout.step;
    const int itemsAhead = ItemsAheadPerThread * Threads();
    const int rowsAhead = std::max(MinRowsAhead, (itemsAhead + itemsPerRow_ - 1) / std::max(itemsPerRow_, 1) + 1);
    slots_.resize(static_cast<std::size_t>(std::max(1, std::min(rowsAhead, points_.rows))));
    for (Slot& slot : slots_) {
        slot.row = -1;
        slot.pixels.assign(static_cast<std::size_t>(stride_) * (layout.fine ? 4 : 1), 0);
        slot.itemDone.assign(static_cast<std::size_t>(itemsPerRow_), 0);
    }
    scene_ = std::move(prepared);
    traceBeyond_ = source.beyondEdges;
    walkRow_ = nextRow_ = nextUnit_ = 0;
    active_ = true;
    lock.unlock();
    workAvailable_.notify_all();
}

void RowAheadTracer::Remember(const TraceSource& source) {
    revision_ = source.scene.revision;
    objects_ = source.scene.objects;
    view_ = source.view;
    switches_ = source.switches;
    beyondEdges_ = source.beyondEdges;
}

bool RowAheadTracer::Changed(const TraceSource& source) const {
    // The scene is compared by its revision, which every rebuild changes.
    return source.scene.revision != revision_ || source.scene.objects != objects_ || !(source.view == view_) ||
           !(source.switches == switches_) || source.beyondEdges != beyondEdges_;
}

void RowAheadTracer::Restart(int row, int unit, const TraceSource& source) {
    auto prepared = std::make_unique<const PreparedScene>(source.scene, source.view, source.switches,
                                                          layout_.width, layout_.height);
    Remember(source);

    std::unique_lock lock(mutex_);
    Invalidate(lock);
    scene_ = std::move(prepared);
    traceBeyond_ = source.beyondEdges;
    if (unit >= points_.units) {
        ++row;
        unit = 0;
    }
    // What the walk has passed keeps its colours; the rest of the item that
    // holds `unit` is traced again from `unit` on.
    Slot& slot = SlotOf(row);
    if (slot.row == row) {
        const int item = unit / unitsPerItem_;
        std::fill(slot.itemDone.begin() + item, slot.itemDone.end(), 0);
        slot.itemsReady = std::min(slot.itemsReady, item);
        slot.kept = unit;
        if (slot.failedUnit >= unit) {
            slot.failedUnit = -1;
            slot.failure = nullptr;
        }
    }
    for (int later = row + 1; later < row + static_cast<int>(slots_.size()); ++later)
        if (SlotOf(later).row == later) SlotOf(later).row = -1;
    nextRow_ = row;
    nextUnit_ = unit;
    lock.unlock();
    workAvailable_.notify_all();
}

void RowAheadTracer::Invalidate(std::unique_lock<std::mutex>& lock) {
    ++generation_;
    liveGeneration_.store(generation_, std::memory_order_relaxed);
    itemFinished_.wait(lock, [this] { return inFlight_ == 0; });
}

bool RowAheadTracer::TakeItem(Item& item) {
    const int rowsAhead = static_cast<int>(slots_.size());
    if (!active_ || nextRow_ >= points_.rows || nextRow_ >= walkRow_ + rowsAhead) return false;
    Slot& slot = SlotOf(nextRow_);
    if (nextUnit_ == 0) {
        // The row before in this slot is painted.
        slot.row = nextRow_;
        std::fill(slot.itemDone.begin(), slot.itemDone.end(), 0);
        slot.itemsReady = 0;
        slot.kept = 0;
        slot.failedUnit = -1;
        slot.failure = nullptr;
    }
    item.row = nextRow_;
    item.first = nextUnit_;
    item.last = std::min(points_.units, (nextUnit_ / unitsPerItem_ + 1) * unitsPerItem_);
    item.generation = generation_;
    item.beyondEdges = traceBeyond_;
    item.scene = scene_.get();
    nextUnit_ = item.last;
    if (nextUnit_ == points_.units) {
        ++nextRow_;
        nextUnit_ = 0;
    }
    ++inFlight_;
    return true;
}

void RowAheadTracer::TraceUnit(const PreparedScene& scene, int row, int unit, bool inside, bool beyond,
                               bool paired) {
    std::uint32_t* pixels = SlotOf(row).pixels.data();
    const int s = layout_.step;
    const int y = row * s;
    if (!layout_.fine) {
        const int x = unit * s;
        if (!((x < layout_.width && y < layout_.height) ? inside : beyond)) return;
        std::fill_n(pixels + x, s, PackRgb(scene.TracePixel(x, y, pictureSamples_)));
        return;
    }
    static_assert(PreparedScene::RowLanes >= 8, "a row of two blocks is traced at once");
    const int x = unit / 4 * 4;
    const int sy = unit % 4;
    const int width = paired ? 8 : 4;
    std::uint32_t* out = pixels + sy * stride_ + x;
    // The block row's pixels together, and the next block's with them.
    unsigned lanes = 0;
    for (int sx = 0; sx < width; ++sx)
        if ((x + sx < layout_.width && y + sy < layout_.height) ? inside : beyond) lanes |= 1u << sx;
    Rgb colours[PreparedScene::RowLanes];
    scene.TraceRow(x, y + sy, lanes, pictureSamples_, colours);
    for (int sx = 0; sx < width; ++sx)
        if (lanes >> sx & 1u) out[sx] = PackRgb(colours[sx]);
}

int RowAheadTracer::TraceItem(const Item& item, std::exception_ptr& failure) {
    const PreparedScene& scene = *item.scene;
    // Work made void by a restart is left at once.
    auto voided = [&] { return liveGeneration_.load(std::memory_order_relaxed) != item.generation; };
    if (layout_.fine) {
        // The item's tiles row by row, which traces faster than tile by tile
        // (neighbouring rays meet the same objects), two blocks side by side.
        try {
            for (int sy = 0; sy < 4; ++sy) {
                if (voided()) return -1;
                for (int unit = item.first / 8 * 8 + sy; unit < item.last; unit += 8) {
                    // An item restarted within a row may begin anywhere.
                    const bool first = unit >= item.first, second = unit + 4 >= item.first && unit + 4 < item.last;
                    if (first) TraceUnit(scene, item.row, unit, true, item.beyondEdges, second);
                    else if (second) TraceUnit(scene, item.row, unit + 4, true, item.beyondEdges);
                }
            }
            return -1;
        } catch (...) {
            // Which unit fails first in walk order is found below.
        }
    }
    int unit = item.first;
    try {
        for (; unit < item.last; ++unit) {
            if (voided()) return -1;
            TraceUnit(scene, item.row, unit, true, item.beyondEdges);
        }
    } catch (...) {
        failure = std::current_exception();
        return unit;
    }
    return -1;
}

void RowAheadTracer::TraceBeyondEdges(int row, int unit) {
    // The unit is ready, so no other thread writes it, and the scene is the
    // one it was traced from until a restart replaces it.
    if (!beyondEdges_) TraceUnit(*scene_, row, unit, false, true);
}

void RowAheadTracer::Complete(const Item& item, int failedUnit, std::exception_ptr failure) {
    --inFlight_;
    if (item.generation == generation_) {
        Slot& slot = SlotOf(item.row);
        if (failedUnit >= 0) {
            if (slot.failedUnit < 0 || failedUnit < slot.failedUnit) {
                slot.failedUnit = failedUnit;
                slot.failure = std::move(failure);
            }
        } else {
            slot.itemDone[static_cast<std::size_t>(item.first / unitsPerItem_)] = 1;
            while (slot.itemsReady < itemsPerRow_ && slot.itemDone[static_cast<std::size_t>(slot.itemsReady)])
                ++slot.itemsReady;
        }
    }
    itemFinished_.notify_one();
}

void RowAheadTracer::WorkerLoop(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    Item item;
    // Returns false once the owner stops the helpers.
    while (workAvailable_.wait(lock, stop, [&] { return !stop.stop_requested() && TakeItem(item); })) {
        lock.unlock();
        std::exception_ptr failure;
        const int failedUnit = TraceItem(item, failure);
        lock.lock();
        Complete(item, failedUnit, std::move(failure));
    }
}

int RowAheadTracer::ReadyLocked(int row) const {
    const Slot& slot = SlotOf(row);
    if (slot.row != row) return 0;
    // A failed unit ends what is ready once everything before its item is.
    if (slot.failedUnit >= 0 && slot.failedUnit / unitsPerItem_ == slot.itemsReady)
        return std::max(slot.kept, slot.failedUnit);
    return std::max(slot.kept, std::min(points_.units, slot.itemsReady * unitsPerItem_));
}

int RowAheadTracer::Ready(int row) {
    const std::lock_guard lock(mutex_);
    return ReadyLocked(row);
}

int RowAheadTracer::Await(int row, int unit) {
    std::unique_lock lock(mutex_);
    for (;;) {
        const int ready = ReadyLocked(row);
        if (ready > unit) return ready;
        const Slot& slot = SlotOf(row);
        if (slot.row == row && ready == unit && slot.failedUnit == unit) std::rethrow_exception(slot.failure);
        // Rather than wait, trace what comes next.
        Item item;
        if (TakeItem(item)) {
            lock.unlock();
            std::exception_ptr failure;
            const int failedUnit = TraceItem(item, failure);
            lock.lock();
            Complete(item, failedUnit, std::move(failure));
            continue;
        }
        itemFinished_.wait(lock);
    }
}

const std::uint32_t* RowAheadTracer::Pixels(int row) const { return SlotOf(row).pixels.data(); }

void RowAheadTracer::FinishRow(int row) {
    {
        const std::lock_guard lock(mutex_);
        walkRow_ = row + 1;
    }
    workAvailable_.notify_all();
    if (progress_) progress_(row + 1, points_.rows);
}

void RowAheadTracer::EndPicture() {
    std::unique_lock lock(mutex_);
    active_ = false;
    Invalidate(lock);
}

std::optional<std::string> ShortOfThreadsLine(const RowAheadTracer& tracer) {
    if (tracer.Threads() >= tracer.ThreadsAsked()) return std::nullopt;
    return "only " + std::to_string(tracer.Threads()) + " of " + std::to_string(tracer.ThreadsAsked()) +
           " threads could start; the picture is the same, drawn more slowly";
}

}  // namespace tessaro
