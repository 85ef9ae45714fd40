/*
 * Decides whether the picture on screen can be rebuilt from the dialog's settings and queues it
 * for the library on a worker thread. CurrentRecipe rebuilds the scene from the data number, then
 * from the last clock seed, and compares each build with the scene shown. LibraryRecorder hands
 * back a ticket at once and posts tasks that Run executes in order against a Library it opens on
 * the first task. ids_ ties tickets to row ids, so Saved finds only a ticket whose Record task has
 * already run.
 */
#include "program/library_recorder.h"

#include <chrono>

#include "program/program_state.h"
#include "scene/build_scene.h"
#include "scene/data_number.h"

namespace tessaro {

namespace {

// Saves come soon after their picture: the ids of the last few are enough.
constexpr std::size_t KeptTickets = 32;

bool SameScene(const Scene& a, const Scene& b) {
    if (a.objects != b.objects || a.materials != b.materials) return false;
    auto sameRows = [](const Table& x, const Table& y, int last) {
        // Rows 0 through the object or material count are compared, capped at the table's last
        // row; rows past the count play no part.
        for (int row = 0; row <= std::min(last, TableRows - 1); ++row)
            if (x[static_cast<std::size_t>(row)] != y[static_cast<std::size_t>(row)]) return false;
        return true;
    };
    return sameRows(a.objectTable, b.objectTable, a.objects) && sameRows(a.materialTable, b.materialTable, a.materials);
}

}  // namespace

std::optional<PictureRecipe> CurrentRecipe(const ProgramState& state, PixelSize window) {
    const Settings& settings = state.dialog.settings;
    try {
        const RenderSettings renderSettings = ReadRenderSettings(settings);
        const ViewBasis view = SetUpView(ReadViewParameters(settings), static_cast<float>(window.width), renderSettings);
        // If the render settings or the view changed since the drawing, the dialog no longer
        // describes it.
        if (!(renderSettings == state.renderSettings) || !(view == state.view)) return std::nullopt;
        RandomSource random;
        ReseedFromDataNumber(random, settings.dataNumber);
        Scene scene;
        BuildScene(ReadSceneParameters(settings), random, scene);
        if (SameScene(scene, state.scene)) return PictureRecipe{settings, std::nullopt};
        // Otherwise the picture may be a series picture drawn from the seed the clock last gave;
        // if that seed does not rebuild it either, nothing is returned.
        const std::uint64_t seed = state.random.LastClockSeed();
        random.ReseedFromSeed(seed);
        BuildScene(ReadSceneParameters(settings), random, scene);
        if (SameScene(scene, state.scene)) return PictureRecipe{settings, seed};
    } catch (const std::exception&) {
        // Lists that no longer read as settings (a data number that is not
        // one, say) cannot describe the picture.
    }
    return std::nullopt;
}

std::uint64_t RecordFinishedPicture(const ProgramState& state, const Image& picture, PixelSize window,
                                    double drawingSeconds) {
    if (state.pictureLog == nullptr) return 0;
    const std::optional<PictureRecipe> recipe = CurrentRecipe(state, window);
    // A picture that its settings no longer make is not kept: restoring it
    // would draw another.
    if (!recipe) return 0;
    LibraryEntry entry;
    entry.dataNumber = recipe->settings.dataNumber;
    entry.seed = recipe->seed;
    for (int list = 0; list < ListCount; ++list) entry.lists[static_cast<std::size_t>(list)] = recipe->settings.Text(list);
    entry.switches = recipe->settings.switches;
    entry.window = window;
    entry.drawingSeconds = drawingSeconds;
    return state.pictureLog->Record(entry, picture);
}

LibraryRecorder::LibraryRecorder(Options options) : options_(std::move(options)) {
    if (!options_.now)
        options_.now = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

LibraryRecorder::~LibraryRecorder() {
    // The worker drains the queue before it returns, so pictures handed over just before closing
    // are still written.
    thread_.request_stop();
    thread_.join();
}

std::uint64_t LibraryRecorder::Record(const LibraryEntry& recipe, const Image& picture) {
    if (!enabled_ || failed_) return 0;
    // The ticket is handed back before the row exists; ids_ maps it to the row's id once the task
    // has run.
    const std::uint64_t ticket = ++lastTicket_;
    LibraryEntry entry = recipe;
    entry.id = 0;
    entry.madeAt = options_.now();
    // The picture's pixels are shared, not copied: the thumbnail is made on
    // the recorder's thread.
    Post([this, ticket, entry = std::move(entry), picture](Library& library) mutable {
        entry.thumbnail = ThumbnailPng(picture);
        ids_[ticket] = library.Record(entry);
        while (ids_.size() > KeptTickets) ids_.erase(ids_.begin());
        if (options_.recorded) options_.recorded();
    });
    return ticket;
}

void LibraryRecorder::Saved(std::uint64_t ticket, SavedAs where, const std::string& path) {
    if (ticket == 0 || failed_) return;
    Post([this, ticket, where, path](Library& library) {
        const auto id = ids_.find(ticket);
        // A ticket that was trimmed away, or whose Record failed, finds no id, and the save goes
        // unnoted.
        if (id == ids_.end()) return;
        library.SetSaved(id->second, where, path);
        if (options_.recorded) options_.recorded();
    });
}

void LibraryRecorder::Flush() {
    std::unique_lock lock(mutex_);
    // Returns once the queue is empty and no task is running; busy_ covers the task already taken
    // out of the queue.
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void LibraryRecorder::Post(std::function<void(Library&)> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void LibraryRecorder::Fail(const std::string& reason) {
    if (failed_.exchange(true)) return;
    if (options_.message) options_.message(std::string(LibraryOffMessage) + reason);
}

void LibraryRecorder::Run(std::stop_token stop) {
    for (;;) {
        std::function<void(Library&)> task;
        {
            std::unique_lock lock(mutex_);
            // What was handed over before the stop is still written.
            wake_.wait(lock, stop, [this] { return !tasks_.empty(); });
            // A stop also ends the wait, but the thread ends only when the queue is empty.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
            busy_ = true;
        }
        // After a failure, tasks are still taken and dropped, so the queue still empties and Flush
        // returns.
        if (!failed_) {
            try {
                // The library is opened on the first task, so a slow open or a set-aside file
                // never holds up the caller.
                if (!library_) {
                    library_ = std::make_unique<Library>(options_.path);
                    if (!library_->SetAsideAs().empty() && options_.message)
                        options_.message(std::string(LibrarySetAsideMessage) + library_->SetAsideAs());
                }
                task(*library_);
            } catch (const std::exception& e) {
                Fail(e.what());
            }
        }
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
            if (tasks_.empty()) idle_.notify_all();
        }
    }
}

}  // namespace tessaro
