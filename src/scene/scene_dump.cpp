/*
 * Writes a scene and the inputs behind it as indented JSON: a format tag, the data number, an
 * optional seed, the list texts, the object switches, the image and render settings, the object
 * and material tables and the view basis. Rows 0..objects of both tables are written, each row as
 * a one-line array, and each vector is a one-line array of three numbers. The seed, a sample count
 * of 1 or less and an empty component are left out.
 */
#include "scene/scene_dump.h"

#include <algorithm>

#include "scene/json_writer.h"
#include "scene/random_source.h"

namespace tessaro {

namespace {

void Vector(JsonWriter& json, const char* key, Vec3 v) {
    json.Key(key).BeginArray(true).Number(v.x).Number(v.y).Number(v.z).EndArray();
}

// A table's rows 0..lastRow, one row per line.
void TableArray(JsonWriter& json, const char* key, const Table& table, int lastRow) {
    json.Key(key).BeginArray();
    // With 15 objects this writes 16 rows, 0 through 15.
    for (int row = 0; row <= lastRow; ++row) {
        json.BeginArray(true);
        // Every column of the row is written, including columns that the row's kind does not use.
        for (double value : table[static_cast<std::size_t>(row)]) json.Number(value);
        json.EndArray();
    }
    json.EndArray();
}

}  // namespace

std::string SceneDumpJson(const SceneDumpInput& input) {
    const Scene& scene = input.scene;
    const ViewBasis& view = input.view;
    // Rows 0..objects; a count outside the tables is cut to them.
    const int lastRow = std::min<int>(std::max<int>(scene.objects, 0), TableRows - 1);

    JsonWriter json(JsonWriter::Layout::Indented);
    json.BeginObject();
    json.Key("format").String(SceneDumpFormat);
    json.Key("dataNumber").String(input.dataNumber);
    if (input.seed) json.Key("seed").String(SeedText(*input.seed));
    json.Key("lists").BeginArray(true);
    for (const std::string& text : input.listTexts) json.String(text);
    json.EndArray();
    const ObjectSwitches& s = input.switches;
    json.Key("switches").BeginArray(true).Whole(s.ground).Whole(s.spheres).Whole(s.cubes).EndArray();
    json.Key("width").Whole(input.width);
    json.Key("height").Whole(input.height);
    if (input.samples > 1) json.Key("samples").Whole(input.samples);
    if (!input.component.empty()) json.Key("component").String(input.component);
    json.Key("qualityStep").Whole(input.renderSettings.qualityStep);
    json.Key("sizeCode").Number(input.renderSettings.sizeCode);
    json.Key("zoom").Whole(input.renderSettings.zoom);
    json.Key("objects").Whole(scene.objects);
    TableArray(json, "objectTable", scene.objectTable, lastRow);
    // The same row limit is used as for objects, because BuildScene sets the material count to the
    // object count and writes rows 0..N of both tables.
    TableArray(json, "materialTable", scene.materialTable, lastRow);
    json.Key("view").BeginObject();
    Vector(json, "eye", view.eye);
    Vector(json, "right", view.right);
    Vector(json, "up", view.up);
    Vector(json, "back", view.back);
    Vector(json, "light", view.light);
    json.Key("screenScale").Number(view.screenScale);
    json.EndObject();
    json.EndObject();
    return json.Take();
}

}  // namespace tessaro
