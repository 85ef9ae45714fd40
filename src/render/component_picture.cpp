/*
 * Draws one lighting or geometry component of the scene as a false-colour picture, together with
 * the PNG texts that say how to read its colours. DrawComponent hands block rows to worker threads
 * and the calling thread through a shared atomic counter. Each block is traced once at its
 * top-left pixel and filled with one colour. The depth picture is coloured only after all rows are
 * traced, since its grey scale needs the nearest and farthest hits. The objects seen are gathered
 * across threads to build the colour key.
 */
#include "render/component_picture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>

#include "render/colour.h"
#include "render/worker_threads.h"
#include "scene/conversions.h"
#include "tracer/prepared_scene.h"
#include "tracer/trace_constants.h"
#include "tracer/tracer.h"

namespace tessaro {

namespace {

// Indexed by the Component value, so this order is the order of the enum.
constexpr std::array<std::string_view, 8> Names{"ambient", "diffuse", "highlight", "shadow",
                                                "reflection", "normal", "depth", "object"};

std::uint32_t SumsColour(const std::array<double, 3>& sums) {
    return PackColour(ComponentOfSum(sums[0]), ComponentOfSum(sums[1]), ComponentOfSum(sums[2]));
}

// Maps a unit normal's axis from -1..1 to 0..ComponentScale: -1 gives 0, 0 gives half.
int AxisComponent(double n) { return RoundToInt16((n + 1) / 2 * ComponentScale); }

std::string HexColour(std::uint32_t colour) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text = "#";
    // Two hex digits per channel: PackColour(255, 128, 0) gives "#ff8000".
    for (int channel : {RedOf(colour), GreenOf(colour), BlueOf(colour)}) {
        text += Digits[channel / 16];
        text += Digits[channel % 16];
    }
    return text;
}

std::string NumberText(double x) { return TextOfNumber(x); }

// How to read the picture's colours, as its PNG texts say it.
std::vector<PictureText> MappingTexts(Component component, const std::vector<double>& distances,
                                      const std::vector<int>& objects) {
    // The mapping first, the numbers it names after it.
    std::vector<PictureText> texts{{"Mapping", ""}};
    std::string mapping;
    switch (component) {
        case Component::Ambient:
        case Component::Diffuse:
        case Component::Highlight:
            mapping = "each channel: the " + std::string(ComponentName(component)) +
                      " light that the pixel's passes add, weighted as in the picture, made a component as the "
                      "picture makes its sums (1 or more counts as 0.99, times 255, rounded half to even)";
            break;
        case Component::Reflection:
            mapping = "each channel: what the reflected rays add to the pixel's sum, made a component as the "
                      "picture makes its sums";
            break;
        case Component::Shadow:
            mapping = "grey of the primary ray's hit: 255 nothing between it and the light, 128 turned from the "
                      "light (not tested), 64 in the shadow of an object, 0 nothing hit";
            break;
        case Component::Normal:
            mapping = "the primary hit's unit normal: red, green, blue = (x + 1)/2, (y + 1)/2, (z + 1)/2 times 255, "
                      "rounded; black nothing hit";
            break;
        case Component::Depth: {
            double nearest = 0, farthest = 0;
            // With no hits both ends stay 0.
            if (!distances.empty()) {
                const auto [low, high] = std::minmax_element(distances.begin(), distances.end());
                nearest = *low;
                farthest = *high;
            }
            mapping = "grey of the primary hit's distance from the eye: 255 at " + NumberText(nearest) +
                      ", 1 at " + NumberText(farthest) + ", linear between; 0 nothing hit";
            texts.push_back({"Nearest", NumberText(nearest)});
            texts.push_back({"Farthest", NumberText(farthest)});
            break;
        }
        case Component::Object: {
            mapping = "the number of the object the primary ray hit, one colour each (Object colours); black "
                      "nothing hit";
            std::string colours;
            for (int object : objects)
                colours += (colours.empty() ? "" : ", ") + std::to_string(object) + " " + HexColour(ObjectColour(object));
            texts.push_back({"Object colours", colours});
            break;
        }
    }
    // The mapping is filled in last so that it stays the first text, though the cases push their
    // numbers after it.
    texts.front().text = std::move(mapping);
    return texts;
}

// The index of (row, column) in a grid `columns` wide, all three at least 0.
std::size_t GridIndex(int row, int column, int columns) {
    // Row 2, column 3 in a grid 10 wide gives 23; row = rows with column 0 gives the grid's size.
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
}

}  // namespace

std::string_view ComponentName(Component component) { return Names[static_cast<std::size_t>(component)]; }

std::optional<Component> ComponentOfName(std::string_view name) {
    for (Component component : Components)
        if (ComponentName(component) == name) return component;
    return std::nullopt;
}

std::uint32_t ObjectColour(int object) {
    // Steps through the hues far apart, so that neighbouring numbers differ,
    // at two brightnesses.
    const double hue = std::fmod(object * 0.618033988749895, 1.0) * 6;
    const int sector = static_cast<int>(hue);
    const double f = hue - sector;
    // Even numbers are bright (255) and odd ones dimmer (190); low keeps every channel at least
    // 40.
    const double top = object % 2 == 0 ? 255 : 190, low = 40;
    const double rise = low + (top - low) * f, fall = top - (top - low) * f;
    double r = top, g = low, b = low;
    switch (sector) {
        case 0: r = top, g = rise, b = low; break;
        case 1: r = fall, g = top, b = low; break;
        case 2: r = low, g = top, b = rise; break;
        case 3: r = low, g = fall, b = top; break;
        case 4: r = rise, g = low, b = top; break;
        default: r = top, g = low, b = fall; break;
    }
    return PackColour(RoundToInt16(r), RoundToInt16(g), RoundToInt16(b));
}

std::uint32_t DepthColour(double distance, double nearest, double farthest) {
    // Equal ends, or a NaN, make every hit white rather than divide by zero.
    if (!(farthest > nearest)) return Colour::White;
    // Nearest maps to 255 and farthest to 1, leaving 0 for no hit: nearest 2, farthest 10,
    // distance 6 gives 128.
    const int grey = RoundToInt16(255 - 254 * (distance - nearest) / (farthest - nearest));
    return PackColour(grey, grey, grey);
}

std::uint32_t TermsColour(const PixelTerms& terms, Component component) {
    // No hit is black in every component.
    if (terms.object < 0) return PackColour(0, 0, 0);
    switch (component) {
        case Component::Ambient: return SumsColour(terms.ambient);
        case Component::Diffuse: return SumsColour(terms.diffuse);
        case Component::Highlight: return SumsColour(terms.highlight);
        case Component::Reflection: return SumsColour(terms.reflection);
        case Component::Shadow: {
            const int grey = terms.shadow == ShadowState::Lit          ? ShadowGrey::Lit
                             : terms.shadow == ShadowState::TurnedAway ? ShadowGrey::TurnedAway
                                                                       : ShadowGrey::Shadowed;
            return PackColour(grey, grey, grey);
        }
        case Component::Normal:
            return PackColour(AxisComponent(terms.normal.x), AxisComponent(terms.normal.y),
                              AxisComponent(terms.normal.z));
        case Component::Object: return ObjectColour(terms.object);
        case Component::Depth: break;
    }
    // Depth needs the whole picture's range, so DrawComponent colours it with DepthColour instead;
    // here it falls through to white.
    return Colour::White;
}

std::optional<ComponentPicture> DrawComponent(const ComponentSource& source, Component component, int threads,
                                              const std::function<void(int, int)>& progress, std::stop_token stop) {
    // A quality step of s traces one pixel in each s x s block; 0 or less counts as 1.
    const int step = std::max(source.qualityStep, 1);
    // Blocks round up: width 1001 at step 8 gives 126 columns, the last one pixel wide.
    const int columns = (source.width + step - 1) / step;
    const int rows = (source.height + step - 1) / step;
    Image image(source.width, source.height);
    std::uint32_t* pixels = image.WritablePixels();
    // The depth picture keeps each block's distance (-1: nothing hit) until
    // the nearest and farthest are known.
    std::vector<double> distance(component == Component::Depth ? GridIndex(rows, 0, columns) : 0);
    // One flag per table row; objects numbered outside it are drawn but left out of the colour
    // key.
    std::vector<std::atomic<bool>> objectSeen(TableRows);

    // Built once and shared as const by every thread.
    const PreparedScene prepared(source.scene, source.view, source.switches, source.width, source.height);
    std::atomic<int> nextRow{0}, rowsDone{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    // Traces the next block row not yet taken; false when none is left or
    // the drawing stops.
    auto traceNextRow = [&](const std::stop_token& helperStop) {
        if (helperStop.stop_requested() || stop.stop_requested() || failed) return false;
        // The atomic increment hands each block row to exactly one thread.
        const int row = nextRow++;
        if (row >= rows) return false;
        try {
            const int y = row * step;
            // The block of `column` takes its terms.
            auto take = [&](int column, const PixelTerms& terms) {
                const int x = column * step;
                // Written only the first time: a store per pixel would keep
                // the threads taking the shared line from each other.
                if (terms.object >= 0 && terms.object < TableRows) {
                    std::atomic<bool>& seen = objectSeen[static_cast<std::size_t>(terms.object)];
                    if (!seen.load(std::memory_order_relaxed)) seen.store(true, std::memory_order_relaxed);
                }
                if (component == Component::Depth) {
                    // -1 marks no hit for the colouring pass below.
                    distance[GridIndex(row, column, columns)] = terms.object < 0 ? -1 : terms.distance;
                    return;
                }
                const std::uint32_t colour = TermsColour(terms, component);
                for (int py = y; py < std::min(y + step, source.height); ++py) {
                    std::uint32_t* line = pixels + GridIndex(py, 0, source.width);
                    // Blocks at the right and bottom edges are clipped to the picture.
                    std::fill(line + x, line + std::min(x + step, source.width), colour);
                }
            };
            if (step == 1) {
                // Every pixel: a row's pixels side by side, as the picture traces them.
                constexpr int Lanes = PreparedScene::RowLanes;
                PixelTerms terms[Lanes];
                for (int x = 0; x < columns; x += Lanes) {
                    const int count = std::min(Lanes, columns - x);
                    // The mask sets the low `count` bits, one per lane in use: count 3 gives
                    // 0b111, leaving the lanes past the row's end unused.
                    prepared.TraceTermsRow(x, y, (1u << count) - 1, terms);
                    for (int i = 0; i < count; ++i) take(x + i, terms[i]);
                }
            } else {
                // Each block is traced at its top-left pixel only.
                for (int column = 0; column < columns; ++column) take(column, prepared.TraceTerms(column * step, y));
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            // Only the first exception is kept; `failed` makes every other thread stop taking
            // rows.
            if (!failure) failure = std::current_exception();
            failed = true;
            return false;
        }
        ++rowsDone;
        return true;
    };
    {
        // Helpers loop until no row is left, the drawing stops or a row fails.
        WorkerThreads helpers(threads, [&](std::stop_token helperStop) {
            while (traceNextRow(helperStop)) {}
        });
        // This thread traces too, and reports the rows done between its own.
        do {
            if (progress) progress(rowsDone, rows);
        } while (traceNextRow(std::stop_token{}));
        // Joined before `failure` and the shared buffers are read, so no helper can still write
        // them.
        helpers.Join();
    }
    // A failure wins over a stop request.
    if (failure) std::rethrow_exception(failure);
    // A stopped drawing returns nothing, and the final full-progress report is not made.
    if (stop.stop_requested()) return std::nullopt;
    if (progress) progress(rows, rows);

    std::vector<double> hits;
    if (component == Component::Depth) {
        for (double d : distance)
            if (d >= 0) hits.push_back(d);
        // Nearest and farthest come from hits only; with none, both are 0.
        const double nearest = hits.empty() ? 0 : *std::min_element(hits.begin(), hits.end());
        const double farthest = hits.empty() ? 0 : *std::max_element(hits.begin(), hits.end());
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const double d = distance[GridIndex(row, column, columns)];
                // Black (0) where nothing was hit; the fill covers the whole block.
                const std::uint32_t colour = d < 0 ? 0 : DepthColour(d, nearest, farthest);
                image.Fill(column * step, row * step, column * step + step, row * step + step, colour);
            }
    }
    std::vector<int> objects;
    // Ascending object numbers, as the colour key lists them.
    for (int k = 0; k < TableRows; ++k)
        if (objectSeen[static_cast<std::size_t>(k)].load()) objects.push_back(k);
    // The depth key names the same nearest and farthest that coloured the picture, since it gets
    // the same hits.
    return ComponentPicture{std::move(image), MappingTexts(component, hits, objects)};
}

}  // namespace tessaro
