#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialog/settings.h"
#include "render/picture.h"
#include "scene/build_scene.h"
#include "scene/conversions.h"
#include "scene/random_source.h"

using namespace tessaro;

int main(int argc, char** argv) {
    Settings settings;
    const char* data = argc > 1 ? argv[1] : "4711";
    int W = argc > 2 ? std::atoi(argv[2]) : 640, H = argc > 3 ? std::atoi(argv[3]) : 360;
    int q = argc > 4 ? std::atoi(argv[4]) : 1;
    if (argc > 5) settings.lists[List::ObjectCount].SelectValue(std::atoi(argv[5]));
    if (argc > 6) settings.lists[List::Mirror].SelectValue(std::atoi(argv[6]));
    RandomSource random;
    random.NextRandom(-static_cast<float>(ValueOfText(data)));
    RenderSettings rs{static_cast<std::int16_t>(q), 95, 0};
    Scene scene;
    ViewBasis view = SetUpView(settings, static_cast<float>(W), rs);
    BuildScene(settings, random, scene);
    Image image = RenderPicture(scene, view, settings.switches, LayoutFor(W, H, q), 0);
    std::printf("P3\n%d %d\n255\n", W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            auto c = image.At(x, y);
            std::printf("%d %d %d\n", RedOf(c), GreenOf(c), BlueOf(c));
        }
}
