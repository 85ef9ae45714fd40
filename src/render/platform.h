// The small interfaces through which the core reaches windows, clipboard,
// files, clock and the event loop. The desktop program implements them with
// Qt; the headless renderer and the tests with plain in-memory objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/image.h"
#include "render/picture_file.h"
#include "render/window_size.h"
#include "scene/time_of_day.h"

namespace tessaro {

// The render window: a borderless window and the surface the job paints on.
// Coordinates are client pixels, origin top left, y downwards; colours are
// packed red + 256 * green + 65536 * blue.
class RenderWindow {
public:
    virtual ~RenderWindow() = default;

    // Window.
    virtual void Resize(PixelSize clientSize) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Repaint() = 0;
    // Makes it the active window with the keyboard focus.
    virtual void Focus() = 0;
    virtual void SetTopmost(bool on) = 0;
    // The client size in pixels, real-valued (a scaled screen may give
    // fractions); the picture's size is PictureSizeOf.
    virtual double ClientWidth() const = 0;
    virtual double ClientHeight() const = 0;

    // Surface.
    // Erases to the background colour (with KeepImage on, the kept image too)
    // and moves the text position to (0, 0).
    virtual void ClearSurface() = 0;
    // Paints a width x height block of colours at (x, y), clipped to the
    // window: row j from pixels + j * stride, a stride of 0 repeating one row.
    virtual void PaintPixels(int x, int y, int width, int height, const std::uint32_t* pixels,
                             std::ptrdiff_t stride) = 0;
    virtual void SetFontSize(float points) = 0;
    virtual void SetTextPosition(double x, double y) = 0;
    // Draws the text in the foreground colour at the text position, then moves
    // the position to the start of the next line.
    virtual void PrintLine(std::string_view text) = 0;
    // On: drawing also goes into a kept image that every repaint shows.
    virtual void KeepImage(bool on) = 0;
    // Shows the picture behind the drawing (none: no background picture).
    virtual void SetBackground(const Image* picture) = 0;
    // The window as it is displayed now.
    virtual Image Capture() = 0;

    // The caption of the time item at the end of the popup menu.
    virtual void SetTimeItem(std::string_view caption) = 0;
    // How far the picture is: `done` of `total` rows (for assistive
    // technology, which may ask the window for it).
    virtual void SetProgress(int /*done*/, int /*total*/) {}
};

// The size of the picture the window shows: its client size rounded to whole
// pixels, halves to even. The walk paints it and the view is set up for its
// width, so that the recipe of a picture drawn on any screen, at any scale,
// makes it again.
PixelSize PictureSizeOf(const RenderWindow& window);

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void Clear() = 0;
    virtual void SetImage(const Image& image) = 0;
    virtual std::optional<Image> GetImage() = 0;
};

class PictureFiles {
public:
    virtual ~PictureFiles() = default;
    // Writes the picture as a BMP file once and gives it the first free name
    // of names(1), names(2), ... (an empty name ends them); returns that name.
    // An existing file is never replaced. Throws Failure when the file cannot
    // be written or no name is free; no partial file is left behind.
    virtual std::string SaveNewBmp(const Image& picture, const std::function<std::string(int n)>& names) = 0;
    // The same as a PNG file carrying `texts`. Where PNG files are not kept
    // (the renderer's series), it throws Failure.
    virtual std::string SaveNewPng(const Image& picture, const std::vector<PictureText>& texts,
                                   const std::function<std::string(int n)>& names);
};

class Clock {
public:
    virtual ~Clock() = default;
    // The time of day, to the second.
    virtual DayFraction TimeOfDay() = 0;
    // Seconds on a clock that never jumps (unlike the time of day), to a
    // fraction of a second, from an arbitrary start: for measuring durations.
    virtual double MonotonicSeconds() = 0;
    // A fine-grained reading of the system timer, to seed the random source.
    virtual std::uint64_t TimerReading() = 0;
};

class EventPump {
public:
    virtual ~EventPump() = default;
    // Dispatches every window event already waiting, then returns.
    virtual void ProcessEvents() = 0;
};

// The parameter window as the core sees it: the core keeps its state (see
// DialogState) and tells the window when to show it anew.
class DialogWindow {
public:
    virtual ~DialogWindow() = default;
    // Caption, button states, preview or the data number changed.
    virtual void StateChanged() = 0;
    // Restores the window from minimised and gives it the focus.
    virtual void RestoreAndFocus() = 0;
    virtual PixelSize ScreenSize() const = 0;
};

class ReportWindow {
public:
    virtual ~ReportWindow() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual void Show() = 0;
};

// What the core is given to reach the outside world.
struct Platform {
    RenderWindow& renderWindow;
    Clipboard& clipboard;
    PictureFiles& files;
    Clock& clock;
    EventPump& events;
    DialogWindow& dialog;
    ReportWindow& report;
};

}  // namespace tessaro
