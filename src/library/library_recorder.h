// Recording finished pictures into the library without holding up the
// drawing: the program hands each finished picture and each save to its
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

#include "library/library.h"
#include "program/picture_log.h"
#include "program/texts.h"

namespace tessaro {

// A PictureLog that writes into a library file on a thread of its own (or,
// when the system lets no thread start, as each picture is handed over). The
// file is opened with the first picture. When it cannot be opened or
// written, recording stops for the rest of the session and `message` is
// called once with the reason (on the thread that writes); a damaged file
// set aside is reported the same way.
class LibraryRecorder : public PictureLog {
public:
    struct Options {
        std::string path;  // the library file
        Texts texts;       // the language of the messages
        std::function<void(const std::string&)> message;
        // Called on the thread that writes, after each entry is written.
        std::function<void()> recorded;
        // Milliseconds since 1970 UTC; empty: the system clock.
        std::function<std::int64_t()> now;
    };

    explicit LibraryRecorder(Options options);
    // Writes what is still waiting, then stops.
    ~LibraryRecorder() override;

    std::uint64_t Record(const Recipe& recipe, double drawingSeconds, int seriesPlace, const Image& picture) override;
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
    // Opens the library when it is not yet open and does the task; a
    // failure turns recording off.
    void Write(const std::function<void(Library&)>& task);
    void Fail(const std::string& reason);

    Options options_;
    std::atomic<bool> enabled_{true};
    std::atomic<bool> failed_{false};
    std::uint64_t lastTicket_ = 0;
    // The last picture recorded on its own, to know it when it is drawn
    // again straight after.
    struct Recorded {
        std::uint64_t ticket;
        Recipe recipe;
        Image picture;
    };
    std::optional<Recorded> last_;

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<std::function<void(Library&)>> tasks_;
    bool busy_ = false;

    // The recorder thread's own (the caller's, when there is no thread).
    std::unique_ptr<Library> library_;
    std::map<std::uint64_t, std::int64_t> ids_;  // ticket -> entry id

    std::jthread thread_;  // last: stops and joins before the rest goes; none when it could not start
};

}  // namespace tessaro
