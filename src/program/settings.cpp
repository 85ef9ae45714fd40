#include "program/settings.h"

#include <algorithm>
#include <charconv>

#include "scene/conversions.h"
#include "scene/random_source.h"

namespace tessaro {

ChoiceList::ChoiceList(std::vector<std::string> items, int selected) : items_(std::move(items)) {
    Select(selected);
}

bool ChoiceList::Select(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    index_ = index;
    return true;
}

bool ChoiceList::SelectText(std::string_view text) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == text) return Select(static_cast<int>(i));
    return false;
}

bool ChoiceList::SelectValue(double value) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (ValueOfText(items_[i]) == value) return Select(static_cast<int>(i));
    return false;
}

namespace {

std::vector<std::string> Counting(int from, int to, int step = 1) {
    std::vector<std::string> items;
    for (int i = from; step > 0 ? i <= to : i >= to; i += step) items.push_back(TextOfNumber(i));
    return items;
}

std::vector<std::string> EyeItems(const char* middle) {
    std::vector<std::string> items;
    for (int i = -50; i <= 50; i += 5) items.push_back(i == 0 ? middle : TextOfNumber(i));
    return items;
}

}  // namespace

Settings::Settings(const Texts& texts) {
    auto items = [&texts](std::initializer_list<TextId> ids) {
        std::vector<std::string> out;
        for (TextId id : ids) out.push_back(texts.String(id));
        return out;
    };
    lists[List::Quality] = ChoiceList(items({TextId::Quality1, TextId::Quality2, TextId::Quality4, TextId::Quality8,
                                             TextId::Quality16, TextId::Quality32}),
                                      3);
    lists[List::Size] = ChoiceList(items({TextId::Size100, TextId::Size99, TextId::Size97, TextId::Size95,
                                          TextId::Size93, TextId::Size90}),
                                   3);
    lists[List::ObjectCount] = ChoiceList(Counting(2, 50), 13);
    for (int list : {List::SpreadX, List::SpreadY, List::SpreadZ})
        lists[static_cast<std::size_t>(list)] = ChoiceList(Counting(0, 50), 30);
    // The eye never stands on the target: the distance list offers 1, not 0.
    lists[List::EyeX] = ChoiceList(EyeItems("0"), 14);
    lists[List::EyeY] = ChoiceList(EyeItems("0"), 18);
    lists[List::EyeZ] = ChoiceList(EyeItems("1"), 14);
    lists[List::Sharpness] = ChoiceList(Counting(0, 9), 7);
    const std::pair<int, int> levels[] = {{List::Ambient, 5}, {List::Diffuse, 6}, {List::Mirror, 3},
                                          {List::Highlight, 5}, {List::Red, 5}, {List::Green, 5},
                                          {List::Blue, 5}};
    for (auto [list, selected] : levels) lists[static_cast<std::size_t>(list)] = ChoiceList(Counting(0, 9), selected);
    lists[List::Zoom] = ChoiceList(Counting(2, -4, -1), 2);
}

std::int16_t QualityStepOf(const Settings& settings) {
    return RoundToInt16(ValueOfText(std::string_view(settings.Text(List::Quality)).substr(0, 3)));
}

double SizeCodeOf(const Settings& settings) {
    return ValueOfText(std::string_view(settings.Text(List::Size)).substr(0, 3));
}

std::int16_t ZoomOf(const Settings& settings) { return RoundToInt16(ValueOfText(settings.Text(List::Zoom))); }

RenderSettings ReadRenderSettings(const Settings& settings) {
    return {QualityStepOf(settings), SizeCodeOf(settings), ZoomOf(settings)};
}

SceneParameters ReadSceneParameters(const Settings& settings) {
    SceneParameters p;
    p.objectCount = RoundToInt16(ValueOfText(settings.Text(List::ObjectCount)));
    p.spreadX = ValueOfText(settings.Text(List::SpreadX));
    p.spreadY = ValueOfText(settings.Text(List::SpreadY));
    p.spreadZ = ValueOfText(settings.Text(List::SpreadZ));
    // Whether a colour level is zero is decided on the strictly converted text.
    p.redOn = StrictValueOfText(settings.Text(List::Red)) != 0;
    p.greenOn = StrictValueOfText(settings.Text(List::Green)) != 0;
    p.blueOn = StrictValueOfText(settings.Text(List::Blue)) != 0;
    p.red = ValueOfText(settings.Text(List::Red));
    p.green = ValueOfText(settings.Text(List::Green));
    p.blue = ValueOfText(settings.Text(List::Blue));
    p.ambient = ValueOfText(settings.Text(List::Ambient));
    p.diffuse = ValueOfText(settings.Text(List::Diffuse));
    p.mirror = ValueOfText(settings.Text(List::Mirror));
    p.highlight = ValueOfText(settings.Text(List::Highlight));
    p.sharpness = ValueOfText(settings.Text(List::Sharpness));
    return p;
}

ViewParameters ReadViewParameters(const Settings& settings) {
    return {Vec3{ValueOfText(settings.Text(List::EyeX)), ValueOfText(settings.Text(List::EyeY)),
                 ValueOfText(settings.Text(List::EyeZ))}};
}

std::vector<std::string> SelectedTexts(const Settings& settings) {
    std::vector<std::string> texts;
    for (const ChoiceList& list : settings.lists) texts.push_back(list.Text());
    return texts;
}

std::string_view ListName(int list) {
    static constexpr std::string_view names[ListCount] = {
        "quality", "size-code", "objects", "spread X", "sharpness", "spread Y", "spread Z", "zoom", "ambient",
        "diffuse", "mirror",    "highlight", "color R", "color G",  "color B",  "eye X",  "eye Y", "eye Z"};
    return names[list];
}

std::string SelectedValue(const Settings& settings, int list) {
    return TextOfNumber(ValueOfText(settings.Text(list)));
}

namespace {

// The PNG text keyword of each list option, with the lists it sets.
struct Keyword {
    std::string_view name;
    std::array<int, 3> lists;
    int count;
};
constexpr Keyword Keywords[] = {
    {"quality", {List::Quality}, 1},
    {"size-code", {List::Size}, 1},
    {"objects", {List::ObjectCount}, 1},
    {"spread", {List::SpreadX, List::SpreadY, List::SpreadZ}, 3},
    {"eye", {List::EyeX, List::EyeY, List::EyeZ}, 3},
    {"zoom", {List::Zoom}, 1},
    {"color", {List::Red, List::Green, List::Blue}, 3},
    {"ambient", {List::Ambient}, 1},
    {"diffuse", {List::Diffuse}, 1},
    {"mirror", {List::Mirror}, 1},
    {"highlight", {List::Highlight}, 1},
    {"sharpness", {List::Sharpness}, 1},
};
}  // namespace

std::vector<PictureText> SettingsTexts(const Settings& settings, PixelSize window, int samples,
                                       std::optional<std::uint64_t> seed) {
    std::vector<PictureText> texts{{"data", settings.dataNumber}};
    for (const Keyword& keyword : Keywords) {
        std::string value;
        for (int i = 0; i < keyword.count; ++i)
            (value += i > 0 ? "," : "") += SelectedValue(settings, keyword.lists[static_cast<std::size_t>(i)]);
        texts.push_back({std::string(keyword.name), value});
    }
    const ObjectSwitches& s = settings.switches;
    texts.push_back({"ground", s.ground ? "on" : "off"});
    texts.push_back({"ellipsoids", s.spheres ? "on" : "off"});
    texts.push_back({"boxes", s.cubes ? "on" : "off"});
    texts.push_back({"window", std::to_string(window.width) + "x" + std::to_string(window.height)});
    if (samples > 1) texts.push_back({"samples", std::to_string(samples)});
    if (seed) texts.push_back({"seed", SeedText(*seed)});
    return texts;
}

const std::string* FindText(const std::vector<PictureText>& texts, std::string_view keyword) {
    for (const PictureText& t : texts)
        if (t.keyword == keyword) return &t.text;
    return nullptr;
}

const std::string& RequiredText(const std::vector<PictureText>& texts, std::string_view keyword) {
    const std::string* text = FindText(texts, keyword);
    if (text == nullptr) throw Failure("it has no " + std::string(keyword) + " setting");
    return *text;
}

Settings SettingsOfTexts(const std::vector<PictureText>& texts, PixelSize& window,
                         std::optional<std::uint64_t>& seed) {
    auto find = [&texts](std::string_view keyword) { return FindText(texts, keyword); };
    auto required = [&texts](std::string_view keyword) -> const std::string& { return RequiredText(texts, keyword); };
    Settings settings;
    settings.dataNumber = required("data");
    for (const Keyword& keyword : Keywords) {
        std::string_view values = required(keyword.name);
        for (int i = 0; i < keyword.count; ++i) {
            const std::size_t comma = i + 1 < keyword.count ? values.find(',') : values.size();
            if (comma == std::string_view::npos) throw Failure(std::string(keyword.name) + ": too few values");
            const std::string_view value = values.substr(0, comma);
            ChoiceList& list = settings.lists.at(static_cast<std::size_t>(keyword.lists[static_cast<std::size_t>(i)]));
            if (!list.SelectValue(StrictValueOfText(value)))
                throw Failure(std::string(keyword.name) + ": " + std::string(value) + " is not offered");
            values.remove_prefix(std::min(values.size(), comma + 1));
        }
    }
    const std::pair<std::string_view, bool ObjectSwitches::*> switches[] = {
        {"ground", &ObjectSwitches::ground}, {"ellipsoids", &ObjectSwitches::spheres}, {"boxes", &ObjectSwitches::cubes}};
    for (auto [keyword, member] : switches) {
        const std::string& value = required(keyword);
        if (value != "on" && value != "off") throw Failure(std::string(keyword) + ": " + value + " is neither on nor off");
        settings.switches.*member = value == "on";
    }
    const std::string& size = required("window");
    const std::size_t x = size.find('x');
    window = {static_cast<int>(StrictValueOfText(size.substr(0, x))),
              x == std::string::npos ? 0 : static_cast<int>(StrictValueOfText(size.substr(x + 1)))};
    seed.reset();
    if (const std::string* text = find("seed")) {
        std::uint64_t value = 0;
        const std::string_view hex = std::string_view(*text).substr(text->starts_with("0x") ? 2 : 0);
        const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
        if (hex.empty() || error != std::errc() || end != hex.data() + hex.size()) throw Failure("seed: " + *text);
        seed = value;
    }
    return settings;
}

}  // namespace tessaro
