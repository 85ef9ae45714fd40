// The parameter window's settings as a plain model: the eighteen fixed-choice
// lists, the data number with its list of earlier numbers, the series switch
// and the three object switches. The window shows exactly this model; the
// headless renderer and the tests drive it directly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/texts.h"
#include "render/picture_file.h"
#include "render/window_size.h"
#include "scene/build_scene.h"
#include "scene/scene_tables.h"
#include "scene/view.h"

namespace tessaro {

// Indices of the eighteen lists, Combo1(0) .. Combo1(17).
namespace List {
enum : int {
    Quality = 0,
    Size = 1,
    ObjectCount = 2,
    SpreadX = 3,
    Sharpness = 4,
    SpreadY = 5,
    SpreadZ = 6,
    Zoom = 7,
    Ambient = 8,
    Diffuse = 9,
    Mirror = 10,
    Highlight = 11,
    Red = 12,
    Green = 13,
    Blue = 14,
    EyeX = 15,
    EyeY = 16,
    EyeZ = 17,
};
}  // namespace List

constexpr int ListCount = 18;

// An ordered list of item texts and the index of the selected one.
class ChoiceList {
public:
    ChoiceList() = default;
    ChoiceList(std::vector<std::string> items, int selected);

    const std::vector<std::string>& Items() const { return items_; }
    int Index() const { return index_; }
    // The selected item's text as the list shows it.
    const std::string& Text() const { return items_.at(static_cast<std::size_t>(index_)); }

    // Selects an item by index; false (and no change) when out of range.
    bool Select(int index);
    // Selects the item with exactly this text; false when there is none.
    bool SelectText(std::string_view text);
    // Selects the first item whose numeric value (ValueOfText) is `value`.
    bool SelectValue(double value);

private:
    std::vector<std::string> items_;
    int index_ = 0;
};

struct Settings {
    // Built with the items and the default selections of a freshly loaded
    // window, the quality and size items in the language of `texts`.
    explicit Settings(const Texts& texts);
    Settings() : Settings(Texts()) {}

    std::array<ChoiceList, ListCount> lists;
    std::string dataNumber;                   // Combo2's text, as typed
    std::vector<std::string> dataNumberList;  // Combo2's entries; only grows
    bool series = false;                      // Check1: automatic series of 10 files
    ObjectSwitches switches;                  // Check2(0..2)

    const std::string& Text(int list) const { return lists.at(static_cast<std::size_t>(list)).Text(); }
};

// The render settings the start, save and new-number commands copy from the
// lists: the numbers in the first three characters of the quality and size
// items, and the zoom.
std::int16_t QualityStepOf(const Settings& settings);
double SizeCodeOf(const Settings& settings);
std::int16_t ZoomOf(const Settings& settings);
RenderSettings ReadRenderSettings(const Settings& settings);
// The numbers BuildScene and SetUpView take, read from the lists. Reading the
// scene's throws Failure when a colour level is not a number.
SceneParameters ReadSceneParameters(const Settings& settings);
ViewParameters ReadViewParameters(const Settings& settings);
// The selected item's text of every list, in list order.
std::vector<std::string> SelectedTexts(const Settings& settings);

// The short name of each list, used by the headless renderer's messages.
std::string_view ListName(int list);

// The value a list shows for its selected item, as a number: "8" for
// "  8:イメージテスト".
std::string SelectedValue(const Settings& settings, int list);

// The settings a picture was made with, as the texts of its PNG file; each
// keyword is the name of tessaro-render's option that sets it: data, the
// value of every list (quality, size-code, objects, spread X,Y,Z, eye X,Y,Z,
// zoom, color R,G,B, ambient, diffuse, mirror, highlight, sharpness), ground,
// ellipsoids and boxes (on or off), window (WIDTHxHEIGHT), samples when
// above 1 and seed for a scene drawn from one.
std::vector<PictureText> SettingsTexts(const Settings& settings, PixelSize window, int samples,
                                       std::optional<std::uint64_t> seed);

// The text of `keyword`; null when there is none. RequiredText throws
// Failure ("it has no <keyword> setting") instead.
const std::string* FindText(const std::vector<PictureText>& texts, std::string_view keyword);
const std::string& RequiredText(const std::vector<PictureText>& texts, std::string_view keyword);

// The settings that SettingsTexts wrote, read back: the data number, every
// list, the switches; the window size and the seed (none when the texts
// have none) go to `window` and `seed`. Throws Failure naming a setting
// that is missing or that no list offers.
Settings SettingsOfTexts(const std::vector<PictureText>& texts, PixelSize& window,
                         std::optional<std::uint64_t>& seed);

}  // namespace tessaro
