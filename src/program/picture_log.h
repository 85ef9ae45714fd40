// Where the program reports its finished pictures and their saves (the
// picture library, when the desktop program keeps one), and the recipe of
// the picture the program has just drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "program/recipe.h"
#include "render/image.h"

namespace tessaro {

struct ProgramState;
struct Scene;

// The pictures of the automatic series: ten saved on the desktop, and an
// eleventh kept in the window.
inline constexpr int SeriesPictures = 11;

// The places a picture may be saved to.
enum class SavedAs { DesktopBmp, SmoothPng, SeriesFile };

class PictureLog {
public:
    virtual ~PictureLog() = default;
    // A finished picture, its recipe, how long it took to draw and its place
    // in the series it was drawn in (1 to SeriesPictures; 0: drawn on its
    // own). Returns the ticket its saves are reported with; 0 when it is not
    // recorded.
    virtual std::uint64_t Record(const Recipe& recipe, double drawingSeconds, int seriesPlace,
                                 const Image& picture) = 0;
    // The picture of `ticket` was saved at `path`; ticket 0 does nothing.
    virtual void Saved(std::uint64_t ticket, SavedAs where, const std::string& path) = 0;
};

// The recipe of the scene and view the program holds now, for a picture of
// `window` pixels: the lists and the data number, or, for a later picture of
// a series, the lists and the last clock seed, when they still make exactly
// that scene and view; nothing when they no longer do (the lists were
// changed since, say).
std::optional<Recipe> CurrentRecipe(const ProgramState& state, PixelSize window);

// Records the picture the job finished, when its recipe is still known.
// Returns the ticket, or 0.
std::uint64_t RecordFinishedPicture(const ProgramState& state, const Image& picture, PixelSize window,
                                    double drawingSeconds, int seriesPlace);

// A picture was saved at `path`. When it is the last finished picture
// (`finishedPicture`), the save is noted on that picture's ticket and the
// render window offers the file with the picture from now on; any other
// image's save is told to the picture log with ticket 0.
void NoteSave(ProgramState& state, SavedAs where, const std::string& path, bool finishedPicture);

// Whether two scenes make the same pictures: the same counts, and the same
// rows where the tracer reads them (rows beyond the counts keep whatever
// earlier scenes left there, and are never read).
bool SameScene(const Scene& a, const Scene& b);

}  // namespace tessaro
