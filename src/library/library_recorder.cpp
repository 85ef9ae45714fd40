#include "library/library_recorder.h"

#include <chrono>
#include <system_error>

#include "render/thumbnail.h"

namespace tessaro {

namespace {

// Saves come soon after their picture: the ids of the last few are enough.
constexpr std::size_t KeptTickets = 32;

}  // namespace

LibraryRecorder::LibraryRecorder(Options options) : options_(std::move(options)) {
    if (!options_.now)
        options_.now = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    try {
        thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    } catch (const std::system_error&) {
        // No thread could start (a limit on processes): each picture is
        // written as it is handed over, on the caller's thread.
    }
}

LibraryRecorder::~LibraryRecorder() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
}

std::uint64_t LibraryRecorder::Record(const Recipe& recipe, double drawingSeconds, int seriesPlace,
                                      const Image& picture) {
    if (!enabled_ || failed_) return 0;
    const std::uint64_t ticket = ++lastTicket_;
    // The same picture drawn again straight after (the render window draws
    // its picture again when it is activated after a save) is the entry
    // made for it, while that entry is still in the library.
    std::uint64_t sameAs = 0;
    if (seriesPlace == 0 && last_ && last_->recipe == recipe && last_->picture == picture) sameAs = last_->ticket;
    last_.reset();
    if (seriesPlace == 0) last_ = Recorded{ticket, recipe, picture};
    LibraryEntry entry;
    entry.recipe = recipe;
    entry.drawingSeconds = drawingSeconds;
    entry.seriesPlace = seriesPlace;
    entry.madeAt = options_.now();
    // The picture's pixels are shared, not copied: the thumbnail is made on
    // the recorder's thread.
    Post([this, ticket, sameAs, entry = std::move(entry), picture](Library& library) mutable {
        if (const auto first = ids_.find(sameAs); first != ids_.end() && library.Find(first->second)) {
            ids_[ticket] = first->second;
            return;
        }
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
        if (id == ids_.end()) return;
        library.SetSaved(id->second, where, path);
        if (options_.recorded) options_.recorded();
    });
}

void LibraryRecorder::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void LibraryRecorder::Post(std::function<void(Library&)> task) {
    if (!thread_.joinable()) {
        Write(task);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void LibraryRecorder::Fail(const std::string& reason) {
    if (failed_.exchange(true)) return;
    if (options_.message) options_.message(options_.texts.String(TextId::LibraryOff) + reason);
}

void LibraryRecorder::Write(const std::function<void(Library&)>& task) {
    if (failed_) return;
    try {
        if (!library_) {
            library_ = std::make_unique<Library>(options_.path, Library::Access::Write);
            if (!library_->SetAsideAs().empty() && options_.message)
                options_.message(options_.texts.String(TextId::LibrarySetAside) + library_->SetAsideAs());
        }
        task(*library_);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

void LibraryRecorder::Run(std::stop_token stop) {
    for (;;) {
        std::function<void(Library&)> task;
        {
            std::unique_lock lock(mutex_);
            // What was handed over before the stop is still written.
            wake_.wait(lock, stop, [this] { return !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
            busy_ = true;
        }
        Write(task);
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
            if (tasks_.empty()) idle_.notify_all();
        }
    }
}

}  // namespace tessaro
