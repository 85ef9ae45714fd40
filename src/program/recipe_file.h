// The files a recipe is read back from, and the scene dump it is written
// as: a PNG written by Tessaro (the renderer, the smooth save, a re-made
// picture) holds its recipe in its texts; a scene dump (--dump-scene) holds
// its settings beside the scene's tables and view. This is the one reader
// of both, for the renderer's --from and for a file dropped on or opened
// with the desktop program.
#pragma once

#include <string>
#include <string_view>

#include "program/recipe.h"
#include "scene/scene_tables.h"
#include "scene/view.h"

namespace tessaro {

// Whether a PNG's "Software" text names one of Tessaro's programs:
// "tessaro-render 1.0.0", or the desktop program's title "Tessaro Ver1.0".
bool WrittenByTessaro(std::string_view software);

// The recipe the bytes of a file hold. Throws Failure saying what is wrong
// for any other file ("neither a PNG written by Tessaro nor a scene dump", "a
// BMP file holds no settings; ..."), for a damaged one, and for one whose
// recipe cannot make its picture again.
Recipe RecipeOfFile(std::string_view bytes);

// Which files ReadRecipeFile reads.
enum class FileKinds {
    RegularOnly,  // what a user drops or opens: anything else is refused at once
    AnyStream,    // a pipe or a device too (tessaro-render --from /dev/stdin)
};

// The recipe of the file at `path`, read without reading more of it than its
// recipe needs: a PNG's text chunks (the image data is passed over), a scene
// dump of at most MaxSceneDumpBytes. Memory stays bounded whatever the file
// holds or claims to hold. Throws Failure saying why (the caller names the
// file) for a file that cannot be opened or read ("cannot be read: No such
// file or directory"), one of a kind `kinds` refuses, and every reason
// RecipeOfFile gives.
Recipe ReadRecipeFile(const std::string& path, FileKinds kinds);

// The largest scene dump read: a dump of 100 rows is about 40 KiB.
inline constexpr std::size_t MaxSceneDumpBytes = std::size_t{4} << 20;

// The scene dump of a recipe's picture, drawn from `scene` and `view` with
// `renderSettings`. The lists are written as their Japanese item texts, as
// dumps always have been. Throws Failure for a recipe that no file can keep
// as it is (RecipeProblem).
std::string RecipeDumpJson(const Recipe& recipe, const RenderSettings& renderSettings, const Scene& scene,
                           const ViewBasis& view);

}  // namespace tessaro
