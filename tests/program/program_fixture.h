// A Program wired to in-memory fakes of every window and service, with
// yields that dispatch at every call and run a hook the test sets: a handler
// "clicked" inside the hook runs nested in the job, as it would in the window.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program/memory_platform.h"
#include "program/program.h"
#include "scene/conversions.h"

namespace tessaro::test {

class FakeDialog : public DialogWindow {
public:
    explicit FakeDialog(const ProgramState* const* state) : state_(state) {}
    void StateChanged() override {
        const std::string& caption = (*state_)->dialog.caption;
        if (captions.empty() || captions.back() != caption) captions.push_back(caption);
    }
    void RestoreAndFocus() override { ++focused; }
    PixelSize ScreenSize() const override { return screen; }

    PixelSize screen{1920, 1080};
    std::vector<std::string> captions;
    int focused = 0;

private:
    const ProgramState* const* state_;
};

class FakeReport : public ReportWindow {
public:
    void SetText(const std::string& t) override { text = t; }
    void Show() override { ++shown; }
    std::string text;
    int shown = 0;
};

class FakeFiles : public PictureFiles {
public:
    std::string SaveNewBmp(const Image& picture, const std::function<std::string(int n)>& names) override {
        ++calls;
        if (failing) throw Failure("disk full");
        for (int n = 1;; ++n) {
            const std::string path = names(n);
            if (path.empty()) throw Failure("no free name");
            if (saved.count(path)) continue;
            saved[path] = picture;
            order.push_back(path);
            return path;
        }
    }
    std::string SaveNewPng(const Image& picture, const std::vector<PictureText>& texts,
                           const std::function<std::string(int n)>& names) override {
        const std::string path = SaveNewBmp(picture, names);
        pngTexts[path] = texts;
        return path;
    }
    std::map<std::string, Image> saved;
    std::map<std::string, std::vector<PictureText>> pngTexts;  // of the PNG files among them
    std::vector<std::string> order;
    int calls = 0;  // each a whole encoding and write
    bool failing = false;
};

class FakeClipboard : public MemoryClipboard {
public:
    void SetImage(const Image& image) override {
        if (failing) throw Failure("no clipboard");
        MemoryClipboard::SetImage(image);
    }
    bool failing = false;
};

class FakeClock : public Clock {
public:
    DayFraction TimeOfDay() override {
        const DayFraction t = now;
        now += step;
        return t;
    }
    double MonotonicSeconds() override {
        const double t = seconds;
        seconds += secondsStep;
        return t;
    }
    std::uint64_t TimerReading() override { return 42; }  // the same tick every time
    DayFraction now = tessaro::TimeOfDay(12, 0, 0);
    DayFraction step = 0;  // added after every reading
    double seconds = 0;      // the monotonic clock
    double secondsStep = 0;  // added after every reading of it
};

class HookEvents : public EventPump {
public:
    void ProcessEvents() override {
        ++calls;
        if (hook) hook();
    }
    std::function<void()> hook;
    int calls = 0;
};

// Leaves the scene as a rebuild gone wrong might: every object names a
// material row that does not exist, so the first ray that hits one fails.
inline void BreakScene(Scene& scene) {
    for (int k = 0; k < scene.objects; ++k)
        scene.objectTable[static_cast<std::size_t>(k)][Column::Material] = 500;
    ++scene.revision;
}

inline bool SceneBroken(const Scene& scene) { return scene.objectTable[0][Column::Material] == 500; }

class ProgramFixture : public ::testing::Test {
protected:
    explicit ProgramFixture(Language language = Language::Japanese)
        : dialog(&statePointer),
          platform{window, clipboard, files, clock, events, dialog, report},
          program(platform, Options(language)) {
        statePointer = &program.State();
        // A small, quick picture: a sixth of the screen (320 x 180), 32-pixel blocks.
        Settings().lists[List::Quality].Select(5);
        Settings().lists[List::Size].Select(5);
        Settings().dataNumber = "4711";
    }

    // Yields dispatch at every call; the rows are traced ahead on two threads.
    ProgramOptions Options(Language language = Language::Japanese) {
        ProgramOptions options;
        options.language = language;
        options.userDesktop = "/home/user/Desktop";
        options.yieldInterval = std::chrono::nanoseconds(0);
        options.tracer = &tracer;
        return options;
    }

    ProgramState& State() { return program.State(); }
    tessaro::Settings& Settings() { return program.State().dialog.settings; }
    const std::string& Caption() { return program.State().dialog.caption; }
    bool Enabled(int command) { return program.State().dialog.commandEnabled[command]; }

    // The start button, then the activation that showing the window causes.
    void Start() {
        program.Dialog().Start();
        program.Job().Form_Activate();
    }

    const ProgramState* statePointer = nullptr;
    MemoryRenderWindow window;
    FakeClipboard clipboard;
    FakeFiles files;
    FakeClock clock;
    HookEvents events;
    FakeDialog dialog;
    FakeReport report;
    RowAheadTracer tracer{2};
    Platform platform;
    Program program;
};

}  // namespace tessaro::test
