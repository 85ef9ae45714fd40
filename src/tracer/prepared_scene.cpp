#include "tracer/prepared_scene.h"

namespace tessaro {

PreparedScene::PreparedScene(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int width,
                             int height)
    : scene_(scene), view_(view), switches_(switches), width_(width), height_(height) {}

Rgb PreparedScene::TracePixel(int px, int py) const {
    return tessaro::TracePixel(scene_, view_, switches_, px, py, width_, height_);
}

}  // namespace tessaro
