// The desktop program without its windows: the program and its render job
// on in-memory windows, the parameter window holding a recipe, the series'
// pictures saved to disk. What the renderer draws its pictures through.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console.h"
#include "options.h"
#include "program/memory_platform.h"
#include "program/program.h"
#include "program/system_platform.h"

namespace tessaro {

// The disk, remembering why the last save failed (the render job knows only
// that the series stopped), and the files the series saved with the seed
// each picture was drawn from.
class RecordingFiles : public PictureFiles {
public:
    std::string SaveNewBmp(const Image& picture, const std::function<std::string(int n)>& names) override;

    const RandomSource* random = nullptr;
    // Told the index of each file as soon as it is saved.
    std::function<void(std::size_t)> onSaved;
    std::string lastFailure;
    bool outOfMemory = false;  // the last save failed for want of memory
    std::vector<std::string> saved;
    // The clock seed when each file was saved; the first file's picture was
    // drawn from the data number or --seed instead.
    std::vector<std::uint64_t> seeds;

private:
    DiskPictureFiles disk_;
};

class HeadlessProgram {
public:
    // The parameter window takes the recipe's lists, data number and
    // switches; the render window has the recipe's size. With `seriesDir`
    // not empty, the start draws a series saved into that folder. `tracer`
    // traces the rows; null: the program's own, on one thread.
    HeadlessProgram(const Recipe& recipe, PixelSize screen, const std::string& seriesDir, RowAheadTracer* tracer);

    // The start command, as the start button gives it: the scene, the view
    // and the render window set up from the recipe. A scene drawn from a
    // seed is drawn from it, as a series draws its later pictures; the view
    // stays the one the lists give.
    void Start();

    Program& Get() { return program_; }
    ProgramState& State() { return program_.State(); }
    MemoryRenderWindow& Window() { return window_; }
    RecordingFiles& Files() { return files_; }

private:
    class Dialog : public DialogWindow {
    public:
        explicit Dialog(PixelSize screen) : screen_(screen) {}
        void StateChanged() override {}
        void RestoreAndFocus() override {}
        PixelSize ScreenSize() const override { return screen_; }

    private:
        PixelSize screen_;
    };
    class Report : public ReportWindow {
    public:
        void SetText(const std::string&) override {}
        void Show() override {}
    };

    MemoryRenderWindow window_;
    MemoryClipboard clipboard_;
    RecordingFiles files_;
    SystemClock clock_;
    NoEvents events_;
    Dialog dialog_;
    Report report_;
    Platform platform_;
    Program program_;
};

// When neither --data nor --seed gives the scene: a new data number, picked
// as the new-number command picks one, put into the options and said.
void SettleDataNumber(Options& options, Console& console);

}  // namespace tessaro
