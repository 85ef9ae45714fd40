// Fuzzes the command line of tessaro-render: the input, split at NUL bytes,
// is the argument list. Nothing may crash, and a command line that parses
// must describe a picture that can be drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessaro;
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    if (size == 0) args.clear();

    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) return 0;
    Options options = parsed.options;
    if (options.help || options.version) return 0;
    // tessaro-render picks a data number before it names the picture when
    // neither --data nor --seed gives the scene.
    if (!options.dataGiven && !options.seed) options.settings.dataNumber = "798820";
    const PixelSize picture = ClientSize(options);
    Require(picture.width >= 1 && picture.height >= 1 && picture.width <= 32767 && picture.height <= 32767,
            "the picture has a size");
    Require(options.threads >= 0 && options.threads <= 1024, "threads in range");
    Require(!OutputPath(options).empty(), "the picture goes somewhere");
    ReadRenderSettings(options.settings);  // the lists read as numbers
    PictureTexts(options, "0", picture, std::nullopt);
    return 0;
}
