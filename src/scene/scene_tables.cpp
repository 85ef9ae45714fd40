/*
 * Writes a Scene and its RenderSettings as readable text: the two counts, then one line per table
 * row pairing the object row with the material row of the same index.
 */
#include "scene/scene_tables.h"

namespace tessaro {

std::ostream& operator<<(std::ostream& out, const Scene& scene) {
    out << "Scene{objects=" << scene.objects << ", materials=" << scene.materials;
    // Row objects is included, one past those the tracer tests; TableRows caps it so a count of
    // 100 or more stays inside the tables, and a negative count prints no rows.
    for (int row = 0; row <= scene.objects && row < TableRows; ++row) {
        out << "\n  object " << row << ':';
        for (double v : scene.objectTable[static_cast<std::size_t>(row)]) out << ' ' << v;
        out << " | material:";
        for (double v : scene.materialTable[static_cast<std::size_t>(row)]) out << ' ' << v;
    }
    return out << '}';
}

std::ostream& operator<<(std::ostream& out, const RenderSettings& settings) {
    return out << "RenderSettings{quality=" << settings.qualityStep
               << ", sizeCode=" << settings.sizeCode << ", zoom=" << settings.zoom << '}';
}

}  // namespace tessaro
