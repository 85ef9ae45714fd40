#include "scene/scene_dump.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "scene/conversions.h"
#include "scene/random_source.h"

namespace tessaro {

namespace {

template <typename Row>
std::string NumberArray(const Row& row) {
    std::string out = "[";
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out += ", ";
        out += JsonNumber(row[i]);
    }
    return out + "]";
}

std::string VectorArray(Vec3 v) { return NumberArray(std::array<double, 3>{v.x, v.y, v.z}); }

// A table's rows 0..lastRow, one row per line.
std::string TableArray(const Table& table, int lastRow) {
    std::string out = "[\n";
    for (int row = 0; row <= lastRow; ++row) {
        out += "    " + NumberArray(table[static_cast<std::size_t>(row)]);
        out += row < lastRow ? ",\n" : "\n";
    }
    return out + "  ]";
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
            ++i;
        } else if (u < 0x20u) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(u));
            out += escaped;
            ++i;
        } else if (const std::size_t length = Utf8SequenceLength(text, i); length > 0) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
            ++i;
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string SceneDumpJson(const SceneDumpInput& input) {
    const Scene& scene = input.scene;
    const ViewBasis& view = input.view;
    // Rows 0..objects; a count outside the tables is cut to them.
    const int lastRow = std::min<int>(std::max<int>(scene.objects, 0), TableRows - 1);

    std::string lists = "[";
    for (std::size_t list = 0; list < input.listTexts.size(); ++list) {
        if (list > 0) lists += ", ";
        lists += JsonString(input.listTexts[list]);
    }
    lists += "]";
    const ObjectSwitches& s = input.switches;
    const std::string switches = std::string("[") + (s.ground ? "1" : "0") + ", " + (s.spheres ? "1" : "0") +
                                 ", " + (s.cubes ? "1" : "0") + "]";

    std::string out = "{\n";
    out += "  \"format\": \"tessaro-scene-1\",\n";
    out += "  \"dataNumber\": " + JsonString(input.dataNumber) + ",\n";
    if (input.seed) out += "  \"seed\": " + JsonString(SeedText(*input.seed)) + ",\n";
    out += "  \"lists\": " + lists + ",\n";
    out += "  \"switches\": " + switches + ",\n";
    out += "  \"width\": " + std::to_string(input.width) + ",\n";
    out += "  \"height\": " + std::to_string(input.height) + ",\n";
    if (input.samples > 1) out += "  \"samples\": " + std::to_string(input.samples) + ",\n";
    out += "  \"qualityStep\": " + std::to_string(input.renderSettings.qualityStep) + ",\n";
    out += "  \"sizeCode\": " + JsonNumber(input.renderSettings.sizeCode) + ",\n";
    out += "  \"zoom\": " + std::to_string(input.renderSettings.zoom) + ",\n";
    out += "  \"objects\": " + std::to_string(scene.objects) + ",\n";
    out += "  \"objectTable\": " + TableArray(scene.objectTable, lastRow) + ",\n";
    out += "  \"materialTable\": " + TableArray(scene.materialTable, lastRow) + ",\n";
    out += "  \"view\": {\n";
    out += "    \"eye\": " + VectorArray(view.eye) + ",\n";
    out += "    \"right\": " + VectorArray(view.right) + ",\n";
    out += "    \"up\": " + VectorArray(view.up) + ",\n";
    out += "    \"back\": " + VectorArray(view.back) + ",\n";
    out += "    \"light\": " + VectorArray(view.light) + ",\n";
    out += "    \"screenScale\": " + JsonNumber(view.screenScale) + "\n";
    out += "  }\n";
    out += "}\n";
    return out;
}

}  // namespace tessaro
