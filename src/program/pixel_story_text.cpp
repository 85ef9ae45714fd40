/*
 * Writes a PixelStory, the record of how one pixel was traced, either as indented text in English
 * or Japanese or as JSON. TextWriter walks the story, then each sample's trace, then each pass of
 * that trace, and appends one line per step to a single string; its words come from the StoryWords
 * table chosen for the language. The JSON writer walks the same structure and names each value
 * with a fixed English key. In brief mode the text leaves out the list of tested objects, and the
 * JSON keeps only the hit object's candidate entry.
 */
#include "program/pixel_story_text.h"

#include <cmath>

#include "scene/conversions.h"
#include "scene/json_writer.h"

namespace tessaro {

namespace {

// The story's words in each language. Every word of the story has its
// place here, so a language is one more column.
struct StoryWords {
    const char* pixel;
    const char* of;
    const char* quality;
    const char* shows;
    const char* sample;
    const char* at;
    const char* pass;
    const char* primary;
    const char* reflected;
    const char* weight;
    const char* ray;
    const char* origin;
    const char* direction;
    const char* tested;
    const char* object;
    const char* misses;
    const char* nearest;
    const char* hit;
    const char* box;
    const char* ellipsoid;
    const char* centre;
    const char* size;
    const char* distance;
    const char* hitPoint;
    const char* normal;
    const char* nothingHit;
    const char* material;
    const char* row;
    const char* checker;
    const char* colour;
    const char* ambient;
    const char* diffuse;
    const char* mirror;
    const char* highlight;
    const char* sharpness;
    const char* cosine;
    // Labels each successive squaring of the highlight cosine.
    const char* squared;
    const char* shadow;
    // Followed by the blocking object's number and its distance along the shadow ray.
    const char* blockedBy;
    const char* notBlocked;
    const char* notTested;
    const char* adds;
    const char* sumsNow;
    const char* reflection;
    const char* none;
    const char* follows;
    const char* sums;
    const char* clamped;
    // Labels the sums after the clamp, which the text itself describes: 1 or more counts as 0.99.
    const char* times255;
    const char* components;
    const char* average;
    const char* totals;
};

// Designated initializers must follow the struct's field order, so a new word goes in the same
// place in every table.
constexpr StoryWords English{
    .pixel = "pixel", .of = "of", .quality = "quality", .shows = "shows the traced pixel", .sample = "sample",
    .at = "at", .pass = "pass", .primary = "primary ray", .reflected = "reflected ray", .weight = "weight",
    .ray = "ray", .origin = "origin", .direction = "direction", .tested = "tested", .object = "object",
    .misses = "misses", .nearest = "nearest so far", .hit = "hit", .box = "box", .ellipsoid = "ellipsoid",
    .centre = "centre", .size = "size", .distance = "distance", .hitPoint = "hit point", .normal = "normal",
    .nothingHit = "nothing hit: the pass adds nothing and the pixel ends", .material = "material", .row = "row",
    .checker = "checker cells", .colour = "colour", .ambient = "ambient", .diffuse = "diffuse", .mirror = "mirror",
    .highlight = "highlight", .sharpness = "sharpness", .cosine = "cosine", .squared = "squared",
    .shadow = "shadow", .blockedBy = "blocked by object", .notBlocked = "nothing between the point and the light",
    .notTested = "not tested: no light to block", .adds = "adds", .sumsNow = "sums now", .reflection = "reflection",
    .none = "none", .follows = "follows", .sums = "sums", .clamped = "clamped (1 or more counts as 0.99)",
    .times255 = "times 255", .components = "components", .average = "average of", .totals = "totals"};

// Here "of" is a slash, so the first line reads, for example, "画素 10,20 / 640x480, 品質 2".
constexpr StoryWords Japanese{
    .pixel = "画素", .of = "/", .quality = "品質", .shows = "表示は追跡した画素", .sample = "サンプル",
    .at = "位置", .pass = "経路", .primary = "一次光線", .reflected = "反射光線", .weight = "重み",
    .ray = "光線", .origin = "始点", .direction = "方向", .tested = "判定", .object = "物体",
    .misses = "当たらない", .nearest = "最も近い", .hit = "衝突", .box = "直方体", .ellipsoid = "楕円体",
    .centre = "中心", .size = "大きさ", .distance = "距離", .hitPoint = "衝突点", .normal = "法線",
    .nothingHit = "何にも当たらない: 加算なし、画素はここで終わり", .material = "材質", .row = "行",
    .checker = "市松の升目", .colour = "色", .ambient = "環境光", .diffuse = "拡散光", .mirror = "鏡面",
    .highlight = "ハイライト", .sharpness = "鋭さ", .cosine = "余弦", .squared = "二乗",
    .shadow = "影", .blockedBy = "遮る物体", .notBlocked = "光源との間に物体なし",
    .notTested = "判定なし: 遮る光がない", .adds = "加算", .sumsNow = "合計", .reflection = "反射",
    .none = "なし", .follows = "続く", .sums = "合計", .clamped = "上限処理 (1 以上は 0.99)",
    .times255 = "255 倍", .components = "成分", .average = "平均", .totals = "総和"};

const StoryWords& WordsOf(Language language) {
    // Any language other than Japanese gets the English words.
    return language == Language::Japanese ? Japanese : English;
}

std::string VecText(Vec3 v) {
    // Three ShortestText numbers, separated by commas and spaces, inside parentheses.
    std::string text = "(";
    text.append(ShortestText(v.x)).append(", ").append(ShortestText(v.y)).append(", ").append(ShortestText(v.z));
    return text.append(")");
}

std::string TripleText(const std::array<double, 3>& v) {
    // The same as VecText without the parentheses, for sums and other triples kept as arrays.
    return ShortestText(v[0]) + ", " + ShortestText(v[1]) + ", " + ShortestText(v[2]);
}

std::string ColourText(Rgb c) {
    // Colour components are written as whole decimal numbers.
    return std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue);
}

// text_ is never cleared, so a second Write would return both stories together; PixelStoryText
// makes a new writer for each call.
class TextWriter {
public:
    TextWriter(const StoryWords& w, bool brief) : w_(w), brief_(brief) {}

    std::string Write(const PixelStory& story) {
        // For example: "pixel 10,20 of 640x480, quality 2".
        Line(std::string(w_.pixel) + " " + std::to_string(story.px) + "," + std::to_string(story.py) + " " + w_.of +
             " " + std::to_string(story.width) + "x" + std::to_string(story.height) + ", " + w_.quality + " " +
             std::to_string(story.quality));
        // This line appears only when the pixel actually traced differs from the one asked about.
        if (story.tracedX != story.px || story.tracedY != story.py)
            Line(std::string(w_.shows) + " " + std::to_string(story.tracedX) + "," + std::to_string(story.tracedY));
        const int count = static_cast<int>(story.traces.size());
        for (int i = 0; i < count; ++i) {
            const TraceStory& trace = story.traces[static_cast<std::size_t>(i)];
            // Sample headings, and the two-space indent under them, appear only when there are
            // several samples; a single trace is written without a heading or indent.
            if (count > 1)
                Line(std::string(w_.sample) + " " + std::to_string(i + 1) + " " + w_.of + " " + std::to_string(count) +
                     " " + w_.at + " (" + ShortestText(trace.x) + ", " + ShortestText(trace.y) + ")");
            Trace(trace, count > 1 ? "  " : "");
        }
        // Shows the component totals divided by the sample count, then the pixel's stored colour,
        // for example "average of 4: totals 400, 200, 100 / 4 -> ..." followed by that colour.
        if (count > 1)
            Line(std::string(w_.average) + " " + std::to_string(count) + ": " + w_.totals + " " +
                 std::to_string(story.sampleTotals[0]) + ", " + std::to_string(story.sampleTotals[1]) + ", " +
                 std::to_string(story.sampleTotals[2]) + " / " + std::to_string(count) + " -> " +
                 ColourText(story.colour));
        return text_;
    }

private:
    // Every line ends with a newline, so the finished text also ends with one.
    void Line(const std::string& line) { text_ += line + "\n"; }

    void Trace(const TraceStory& trace, const std::string& in) {
        // Passes are numbered from 1; after them come four lines that take the colour from raw
        // sums to whole components.
        for (std::size_t p = 0; p < trace.passes.size(); ++p) Pass(trace.passes[p], static_cast<int>(p) + 1, in);
        Line(in + w_.sums + ": " + TripleText(trace.sums));
        Line(in + w_.clamped + ": " + TripleText(trace.clamped));
        Line(in + w_.times255 + ": " + TripleText(trace.scaled));
        Line(in + w_.components + ": " + ColourText(trace.colour));
    }

    void Pass(const PassStory& pass, int number, const std::string& in) {
        // Each pass's details sit two spaces deeper than its heading line.
        const std::string inner = in + "  ";
        // A pass with reflection 0 is the primary ray; any other is a reflected one.
        Line(in + w_.pass + " " + std::to_string(number) + " (" + (pass.reflection == 0 ? w_.primary : w_.reflected) +
             "), " + w_.weight + " " + ShortestText(pass.weight));
        Line(inner + w_.ray + ": " + w_.origin + " " + VecText(pass.origin) + ", " + w_.direction + " " +
             VecText(pass.direction));
        // In brief mode the tested objects are left out, but the hit and shading lines that follow
        // are still written.
        if (!brief_) {
            // The objects met, each on its line in the order tested, then those missed.
            std::string missed;
            for (const CandidateTest& c : pass.candidates) {
                if (!c.hits) {
                    // Misses are gathered into one line: when objects 2 and 5 miss, the line reads
                    // "misses: object 2, 5".
                    missed += (missed.empty() ? "" : ", ") + std::to_string(c.object);
                    continue;
                }
                std::string line = inner + w_.tested + ": " + w_.object + " " + std::to_string(c.object) + " " +
                                   w_.at + " " + ShortestText(c.t);
                if (c.nearest) line += std::string(" (") + w_.nearest + ")";
                Line(line);
            }
            if (!missed.empty()) Line(inner + w_.misses + ": " + w_.object + " " + missed);
        }
        // With nothing hit, the pass ends after a single line: there are no material, shading or
        // reflection lines.
        if (!pass.hit) {
            Line(inner + w_.nothingHit);
            return;
        }
        Line(inner + w_.hit + ": " + w_.object + " " + std::to_string(pass.object) + " (" +
             (pass.ellipsoid ? w_.ellipsoid : w_.box) + "), " + w_.centre + " " + VecText(pass.centre) + ", " +
             w_.size + " " + VecText(pass.size));
        Line(inner + w_.distance + " " + ShortestText(pass.distance) + ", " + w_.hitPoint + " " +
             VecText(pass.hitPoint) + ", " + w_.normal + " " + VecText(pass.normal));
        std::string material = inner + w_.material + ": " + w_.row + " " + std::to_string(pass.materialRow);
        // The checker cells show as a sum, for example "(checker cells 1 + 0 + 1 = 2)".
        if (pass.checkered)
            material += std::string(" (") + w_.checker + " " + ShortestText(pass.cells[0]) + " + " +
                        ShortestText(pass.cells[1]) + " + " + ShortestText(pass.cells[2]) + " = " +
                        ShortestText(pass.cellSum) + ")";
        const auto& m = pass.material;
        Line(material + ": " + w_.colour + " " + VecText({m[Material::Red], m[Material::Green], m[Material::Blue]}) +
             ", " + w_.ambient + " " + ShortestText(m[Material::Ambient]) + ", " + w_.diffuse + " " +
             ShortestText(m[Material::Diffuse]) + ", " + w_.mirror + " " + ShortestText(m[Material::Mirror]) + ", " +
             w_.highlight + " " + ShortestText(m[Material::Highlight]) + ", " + w_.sharpness + " " +
             ShortestText(m[Material::Sharpness]));
        std::string highlight = inner + w_.highlight + ": " + w_.cosine + " " + ShortestText(pass.highlightCosine);
        // Each squaring is appended to the same line in the order it was taken.
        for (double s : pass.squarings) highlight += std::string(", ") + w_.squared + " " + ShortestText(s);
        Line(highlight);
        Line(inner + w_.diffuse + ": " + w_.cosine + " " + ShortestText(pass.diffuseCosine));
        // There are three shadow cases: no search made, blocked by an object at a distance, or
        // nothing found between the point and the light.
        if (!pass.shadowSearched) Line(inner + w_.shadow + ": " + w_.notTested);
        else if (pass.blocker)
            Line(inner + w_.shadow + ": " + w_.blockedBy + " " + std::to_string(pass.blocker->object) + " " + w_.at +
                 " " + ShortestText(pass.blocker->t));
        else Line(inner + w_.shadow + ": " + w_.notBlocked);
        // What this pass adds is shown with its weight, followed by the running sums after adding
        // it.
        Line(inner + w_.adds + ": " + TripleText(pass.adds) + " (" + w_.weight + " " + ShortestText(pass.weight) +
             "); " + w_.sumsNow + " " + TripleText(pass.sumsAfter));
        if (pass.reflects)
            Line(inner + w_.reflection + ": " + w_.follows + ", " + w_.direction + " " + VecText(pass.reflected) +
                 ", " + w_.weight + " " + ShortestText(pass.nextWeight));
        else Line(inner + w_.reflection + ": " + w_.none);
    }

    const StoryWords& w_;
    bool brief_;
    std::string text_;
};

void Vector(JsonWriter& j, const char* key, Vec3 v) {
    // A vector is written as a three-number array under its key.
    j.Key(key).BeginArray().Number(v.x).Number(v.y).Number(v.z).EndArray();
}

// An array triple is written in the same array form as a vector.
void Triple(JsonWriter& j, const char* key, const std::array<double, 3>& v) { Vector(j, key, {v[0], v[1], v[2]}); }

void Colour(JsonWriter& j, const char* key, Rgb c) {
    // Colours are written as whole numbers, not as decimals.
    j.Key(key).BeginArray().Whole(c.red).Whole(c.green).Whole(c.blue).EndArray();
}

void PassJson(JsonWriter& j, const PassStory& pass, bool brief) {
    j.BeginObject();
    j.Key("reflection").Whole(pass.reflection).Key("weight").Number(pass.weight);
    Vector(j, "origin", pass.origin);
    Vector(j, "direction", pass.direction);
    j.Key("candidates").BeginArray();
    for (const CandidateTest& c : pass.candidates) {
        // Brief mode keeps only the candidate that is the hit object and marked nearest; when
        // nothing is hit, the candidates array is empty.
        if (brief && !(pass.hit && c.object == pass.object && c.nearest)) continue;
        j.BeginObject().Key("object").Whole(c.object).Key("t").Number(c.t).Key("hits").Bool(c.hits);
        j.Key("nearest").Bool(c.nearest).EndObject();
    }
    j.EndArray();
    j.Key("hit").Bool(pass.hit);
    // Everything from the object number on is written only for a hit; a miss ends its object right
    // after "hit": false.
    if (pass.hit) {
        j.Key("object").Whole(pass.object).Key("kind").String(pass.ellipsoid ? "ellipsoid" : "box");
        Vector(j, "centre", pass.centre);
        Vector(j, "size", pass.size);
        j.Key("distance").Number(pass.distance);
        Vector(j, "hitPoint", pass.hitPoint);
        Vector(j, "normal", pass.normal);
        j.Key("material").BeginObject().Key("row").Whole(pass.materialRow);
        const auto& m = pass.material;
        Vector(j, "colour", {m[Material::Red], m[Material::Green], m[Material::Blue]});
        j.Key("ambient").Number(m[Material::Ambient]).Key("diffuse").Number(m[Material::Diffuse]);
        j.Key("mirror").Number(m[Material::Mirror]).Key("highlight").Number(m[Material::Highlight]);
        j.Key("sharpness").Number(m[Material::Sharpness]);
        // The checker keys appear only for a checkered material.
        if (pass.checkered) {
            j.Key("checkerCells").BeginArray();
            for (float c : pass.cells) j.Number(c);
            j.EndArray().Key("checkerSum").Number(pass.cellSum);
        }
        j.EndObject();
        j.Key("highlight").BeginObject().Key("cosine").Number(pass.highlightCosine).Key("squarings").BeginArray();
        for (double s : pass.squarings) j.Number(s);
        j.EndArray().EndObject();
        j.Key("diffuseCosine").Number(pass.diffuseCosine);
        // "tested" is always written, and "blocker" only when an object blocked the light.
        j.Key("shadow").BeginObject().Key("tested").Bool(pass.shadowSearched);
        if (pass.blocker)
            j.Key("blocker").BeginObject().Key("object").Whole(pass.blocker->object).Key("t").Number(pass.blocker->t).EndObject();
        j.EndObject();
        // These two values appear only in the JSON; the text writer does not show them.
        j.Key("diffuse").Number(pass.diffuse).Key("highlightAfterShadow").Number(pass.highlight);
        Triple(j, "adds", pass.adds);
        Triple(j, "sums", pass.sumsAfter);
        j.Key("reflects").Bool(pass.reflects);
        // The reflected direction and next weight appear only when the pass reflects.
        if (pass.reflects) {
            Vector(j, "reflected", pass.reflected);
            j.Key("nextWeight").Number(pass.nextWeight);
        }
    }
    j.EndObject();
}

}  // namespace

std::string PixelStoryText(const PixelStory& story, const StoryTextOptions& options) {
    // The writer is a temporary made for this call, so each call starts from empty text.
    return TextWriter(WordsOf(options.language), options.brief).Write(story);
}

std::string PixelStoryJson(const PixelStory& story, bool brief) {
    JsonWriter j;
    j.BeginObject();
    j.Key("pixel").BeginArray().Whole(story.px).Whole(story.py).EndArray();
    j.Key("picture").BeginArray().Whole(story.width).Whole(story.height).EndArray();
    j.Key("quality").Whole(story.quality);
    j.Key("traced").BeginArray().Whole(story.tracedX).Whole(story.tracedY).EndArray();
    // The sample count is written as it is stored in the story, next to the traces array, which
    // holds one entry per trace.
    j.Key("samples").Whole(story.samples);
    j.Key("traces").BeginArray();
    for (const TraceStory& trace : story.traces) {
        j.BeginObject().Key("x").Number(trace.x).Key("y").Number(trace.y).Key("passes").BeginArray();
        for (const PassStory& pass : trace.passes) PassJson(j, pass, brief);
        j.EndArray();
        Triple(j, "sums", trace.sums);
        Triple(j, "clamped", trace.clamped);
        Triple(j, "scaled", trace.scaled);
        Colour(j, "components", trace.colour);
        j.EndObject();
    }
    j.EndArray();
    j.Key("sampleTotals").BeginArray();
    // The totals are whole numbers, written before the pixel's final colour.
    for (int t : story.sampleTotals) j.Whole(t);
    j.EndArray();
    // The pixel's final colour uses the same "components" key as each trace's colour, one level
    // up.
    Colour(j, "components", story.colour);
    j.EndObject();
    return j.Take();
}

}  // namespace tessaro
