// Fuzzes --from's reader: the input is the file. Nothing may crash; a file
// that is accepted gives options, each "--name=value" or a switch, and
// those that parse describe a picture that can be drawn.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "from_file.h"
#include "options.h"
#include "require.h"
#include "scene/conversions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessaro;
    std::vector<std::string> args;
    try {
        args = ArgumentsFromFile(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Failure&) {
        return 0;
    }
    for (const std::string& arg : args)
        Require(arg.starts_with("--") && (arg.find('=') != std::string::npos || arg.starts_with("--no-")),
                "every setting is an option");
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) return 0;
    Require(parsed.options.window.has_value(), "the file gives the window");
    Require(parsed.options.dataGiven, "the file gives the data number");
    Require(parsed.options.fromPath.empty() && !parsed.options.dataRange, "the file draws one picture");
    return 0;
}
