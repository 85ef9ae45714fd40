// Recording finished pictures into the library without holding up the
// drawing: the program hands each finished picture and each save to a
// PictureLog, and the library's recorder writes them on a thread of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "program/library.h"

namespace tessaro {

struct ProgramState;

// Where the program reports its finished pictures and their saves.
class PictureLog {
public:
    virtual ~PictureLog() = default;
    // A finished picture and its recipe (id, time and thumbnail are left to
    // the log). Returns the ticket that its saves are reported with; 0 when
    // it is not recorded.
    virtual std::uint64_t Record(const LibraryEntry& recipe, const Image& picture) = 0;
    // The picture of `ticket` was saved at `path`; ticket 0 does nothing.
    virtual void Saved(std::uint64_t ticket, SavedAs where, const std::string& path) = 0;
};

// The settings that make the scene and view the program holds now, when the
// lists and the data number (or, for a later picture of a series, the last
// clock seed) still give them; nothing when they no longer do.
struct PictureRecipe {
    Settings settings;
    std::optional<std::uint64_t> seed;
};
std::optional<PictureRecipe> CurrentRecipe(const ProgramState& state, PixelSize window);

// Records the picture the job finished: the recipe it was drawn from, when
// it is still known, and the picture itself. Returns the ticket, or 0.
std::uint64_t RecordFinishedPicture(const ProgramState& state, const Image& picture, PixelSize window,
                                    double drawingSeconds);

// A PictureLog that writes into a library file on a thread of its own. The
// file is opened with the first picture. When it cannot be opened or
// written, recording stops for the rest of the session and `message` is
// called once with the reason (on the recorder's thread); a damaged file
// set aside is reported the same way.
class LibraryRecorder : public PictureLog {
public:
    struct Options {
        std::string path;  // the library file
        std::function<void(const std::string&)> message;
        // Called on the recorder's thread after each entry is written.
        std::function<void()> recorded;
        // Milliseconds since 1970 UTC; empty: the system clock.
        std::function<std::int64_t()> now;
    };

    explicit LibraryRecorder(Options options);
    // Writes what is still waiting, then stops.
    ~LibraryRecorder() override;

    std::uint64_t Record(const LibraryEntry& recipe, const Image& picture) override;
    void Saved(std::uint64_t ticket, SavedAs where, const std::string& path) override;

    // The user's switch: off, nothing is recorded.
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }
    // Recording stopped for the session because the library failed.
    bool Failed() const { return failed_; }
    // Waits until everything handed over so far is written (or given up).
    void Flush();

private:
    void Post(std::function<void(Library&)> task);
    void Run(std::stop_token stop);
    void Fail(const std::string& reason);

    Options options_;
    std::atomic<bool> enabled_{true};
    std::atomic<bool> failed_{false};
    std::uint64_t lastTicket_ = 0;

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<std::function<void(Library&)>> tasks_;
    bool busy_ = false;

    // The recorder thread's own.
    std::unique_ptr<Library> library_;
    std::map<std::uint64_t, std::int64_t> ids_;  // ticket -> entry id

    std::jthread thread_;  // last: stops and joins before the rest goes
};

}  // namespace tessaro
