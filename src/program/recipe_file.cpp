/*
 * Turns a file back into a recipe. A PNG is accepted only when its Software text names a Tessaro
 * program, and its recipe texts are then read strictly. A scene dump is parsed as JSON and checked
 * member by member. Anything else is refused with a message. ReadRecipeFile opens the path through
 * FileSource and reads just enough leading bytes to tell the kinds apart. It then either streams a
 * PNG through PrefixedSource, so the bytes already taken are seen again, or gathers a bounded dump
 * for RecipeOfFile, while RecipeDumpJson goes the other way and writes a recipe with its scene and
 * view as a dump.
 */
#include "program/recipe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "program/recipe_texts.h"
#include "render/picture_file.h"
#include "scene/random_source.h"
#include "scene/scene_dump.h"
#include "tracer/tracer.h"

namespace tessaro {

namespace {

constexpr std::string_view PngStart = "\x89PNG";
constexpr std::string_view NeitherPngNorDump = "neither a PNG written by Tessaro nor a scene dump";

// A PNG with no Software text is refused before its other texts are looked at, and one naming
// another program is refused with that name in the message; only then are the recipe texts read.
Recipe RecipeOfPngTexts(const std::vector<PictureText>& texts) {
    const std::string* software = FindText(texts, SoftwareKeyword);
    if (software == nullptr) throw Failure("this PNG was not written by Tessaro: it names no program");
    if (!WrittenByTessaro(*software)) throw Failure("this PNG was not written by Tessaro but by " + *software);
    return RecipeOfTexts(texts);
}

using Json = nlohmann::json;

// Every required member goes through here, so a missing one is reported by its key, as "the scene
// dump has no width".
const Json& Member(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) throw Failure(std::string("the scene dump has no ") + key);
    return *it;
}

// The range is checked on the 64-bit value before it is narrowed to int, so a width of 5000000000
// is refused rather than cut down; 12.5 or the text "12" fails is_number_integer, and with min 1 a
// width of 0 is refused.
int WholeMember(const Json& object, const char* key, int min, int max) {
    const Json& value = Member(object, key);
    if (!value.is_number_integer() || value.get<std::int64_t>() < min || value.get<std::int64_t>() > max)
        throw Failure(std::string("the scene dump's ") + key + " is not a whole number from " + std::to_string(min) +
                      " to " + std::to_string(max));
    return static_cast<int>(value.get<std::int64_t>());
}

// The returned reference points into `object`, so it is valid only while the parsed dump lives.
const std::string& TextMember(const Json& object, const char* key) {
    const Json& value = Member(object, key);
    if (!value.is_string()) throw Failure(std::string("the scene dump's ") + key + " is not a text");
    return value.get_ref<const std::string&>();
}

// Members are checked in a fixed order and the first bad one ends the read with its own message;
// members it does not look for are passed over, and samples, seed and component keep the recipe's
// defaults when absent.
Recipe RecipeOfDump(std::string_view text) {
    Json dump;
    try {
        dump = Json::parse(text);
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at ..." without its
        // tag; a number beyond the doubles is an out_of_range error.
        const std::string what = e.what();
        throw Failure("not a scene dump: " + what.substr(what.find(']') + 2));
    }
    // A top-level array or number parses as JSON but is not a dump.
    if (!dump.is_object()) throw Failure("not a scene dump: it is not a JSON object");
    const auto format = dump.find("format");
    if (format == dump.end() || !format->is_string() || format->get_ref<const std::string&>() != SceneDumpFormat)
        throw Failure("not a scene dump of tessaro-render: its format is not " + std::string(SceneDumpFormat));

    Recipe recipe;
    recipe.dataNumber = TextMember(dump, "dataNumber");
    const Json& lists = Member(dump, "lists");
    // Lists are matched by position: element i must be an item text of list i, so a dump with its
    // lists reordered is refused.
    if (!lists.is_array() || lists.size() != ListCount)
        throw Failure("the scene dump's lists are not " + std::to_string(ListCount) + " texts");
    for (int list = 0; list < ListCount; ++list) {
        const Json& item = lists[static_cast<std::size_t>(list)];
        const std::optional<int> choice =
            item.is_string() ? ChoiceOfItemText(list, item.get_ref<const std::string&>()) : std::nullopt;
        if (!choice) throw Failure("the scene dump's " + std::string(ListName(list)) + " is not an item of its list");
        recipe.choices[static_cast<std::size_t>(list)] = *choice;
    }
    const Json& switches = Member(dump, "switches");
    // Booleans are not integers to nlohmann::json, so true and false are refused here; only the
    // numbers 0 and 1 pass, and they set the three switches in order.
    if (!switches.is_array() || switches.size() != 3 ||
        !std::all_of(switches.begin(), switches.end(),
                     [](const Json& s) { return s.is_number_integer() && (s == 0 || s == 1); }))
        throw Failure("the scene dump's switches are not three values 0 or 1");
    recipe.switches = {switches[0] == 1, switches[1] == 1, switches[2] == 1};
    recipe.window = {WholeMember(dump, "width", 1, MaxPictureSide), WholeMember(dump, "height", 1, MaxPictureSide)};
    if (dump.contains("samples")) recipe.samples = WholeMember(dump, "samples", 1, MaxSamples);
    if (dump.contains("component")) {
        const std::string& component = TextMember(dump, "component");
        recipe.component = ComponentOfName(component);
        if (!recipe.component)
            throw Failure("the scene dump's component " + component + " is not a term tessaro-render draws");
    }
    if (dump.contains("seed")) {
        const std::string& seed = TextMember(dump, "seed");
        recipe.seed = ParseSeed(seed);
        if (!recipe.seed) throw Failure("the scene dump's seed " + seed + " is not a seed");
    }
    // Each member can be valid alone while the whole recipe still fails, so the finished recipe
    // gets the same RecipeProblem check applied before any recipe is written.
    if (std::string problem = RecipeProblem(recipe); !problem.empty()) throw Failure(problem);
    return recipe;
}

// Spaces, tabs, CR and LF may come before the brace; empty or all-blank input is not a dump.
bool StartsAsDump(std::string_view bytes) {
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && bytes[start] == '{';
}

// A file opened for reading, read front to back.
class FileSource : public ByteSource {
public:
    // Open can succeed on a directory, so a directory is refused after fstat with EISDIR's
    // message; size_ is used by Skip only when the file is regular.
    FileSource(const std::string& path, FileKinds kinds) : path_(path) {
        // Where only a regular file will do, opening does not wait: a FIFO
        // without a writer would hold it up. A stream is opened as any
        // reader opens it, waiting for its writer.
        fd_ =
            ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (kinds == FileKinds::RegularOnly ? O_NONBLOCK : 0));
        if (fd_ < 0) throw Failed(errno);
        struct stat status {};
        if (::fstat(fd_, &status) != 0) throw Failed(errno);
        if (S_ISDIR(status.st_mode)) throw Failed(EISDIR);
        regular_ = S_ISREG(status.st_mode);
        size_ = static_cast<std::uint64_t>(status.st_size);
        if (!regular_ && kinds == FileKinds::RegularOnly)
            throw Failure("not a regular file; only a PNG or a scene dump can be opened");
    }
    // The source owns its descriptor and closes it here, which is why copying is deleted: two
    // copies would close it twice.
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Fills `out` fully or returns false at end of file, keeping what came before the end; reads
    // interrupted by a signal are retried, and position_ counts every byte so Skip can seek from
    // it.
    bool Read(char* out, std::size_t size) override {
        while (size > 0) {
            const ssize_t n = ::read(fd_, out, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw Failed(errno);
            if (n == 0) return false;
            out += n;
            size -= static_cast<std::size_t>(n);
            position_ += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    bool Skip(std::size_t size) override {
        if (regular_) {
            // A regular file is passed over without reading; what lies
            // beyond its end is not there.
            if (size > size_ - std::min(size_, position_)) return false;
            position_ += size;
            if (::lseek(fd_, static_cast<off_t>(position_), SEEK_SET) < 0) throw Failed(errno);
            return true;
        }
        // A pipe or device cannot seek, so skipped bytes are read into a 64 KiB scratch buffer and
        // dropped.
        char piece[1 << 16];
        for (; size > 0;) {
            const std::size_t n = std::min(size, sizeof piece);
            if (!Read(piece, n)) return false;
            size -= n;
        }
        return true;
    }

    // Reads on into `bytes` until it holds `limit` bytes or the file ends;
    // true when it ended.
    bool ReadInto(std::string& bytes, std::size_t limit) {
        // Each read asks for at most the space left below `limit`, so a caller can bound how much
        // of a stream it takes.
        char piece[1 << 16];
        while (bytes.size() < limit) {
            const ssize_t n = ::read(fd_, piece, std::min(sizeof piece, limit - bytes.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw Failed(errno);
            if (n == 0) return true;
            bytes.append(piece, static_cast<std::size_t>(n));
            position_ += static_cast<std::uint64_t>(n);
        }
        return false;
    }

private:
    static Failure Failed(int error) { return Failure(std::string("cannot be read: ") + std::strerror(error)); }

    std::string path_;
    int fd_ = -1;
    bool regular_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

// The source's bytes read so far, then its own.
class PrefixedSource : public ByteSource {
public:
    // Only a view of the prefix is kept, so the string it views must outlive this source;
    // ReadRecipeFile's local bytes do.
    PrefixedSource(std::string_view prefix, ByteSource& rest) : prefix_(prefix), rest_(rest) {}
    // Serves the prefix first: with 4 prefix bytes, Read(out, 8) copies those 4 and asks `rest_`
    // for the next 4; once the prefix is used up every call goes straight to `rest_`.
    bool Read(char* out, std::size_t size) override {
        const std::size_t first = std::min(size, prefix_.size());
        std::copy_n(prefix_.data(), first, out);
        prefix_.remove_prefix(first);
        return first == size || rest_.Read(out + first, size - first);
    }
    bool Skip(std::size_t size) override {
        const std::size_t first = std::min(size, prefix_.size());
        prefix_.remove_prefix(first);
        return first == size || rest_.Skip(size - first);
    }

private:
    std::string_view prefix_;
    ByteSource& rest_;
};

}  // namespace

// The trailing space in each prefix matters: "Tessaro" alone or "tessaro-renderer" does not pass.
bool WrittenByTessaro(std::string_view software) {
    return software.starts_with("tessaro-render ") || software.starts_with("Tessaro ");
}

// The kind is chosen from the leading bytes in a fixed order: PngStart first, then a BMP's "BM",
// then a dump's opening brace; anything else gets the one message for neither.
Recipe RecipeOfFile(std::string_view bytes) {
    if (bytes.starts_with(PngStart)) return RecipeOfPngTexts(ReadPngTexts(bytes));
    if (bytes.starts_with("BM"))
        throw Failure(
            "a BMP file holds no settings; re-make the picture from its PNG, its scene dump or its "
            "data number");
    if (StartsAsDump(bytes)) return RecipeOfDump(bytes);
    throw Failure(std::string(NeitherPngNorDump));
}

// For a 2 MiB dump, the first read takes PngStart.size() bytes, which are neither PNG nor BM, so
// up to 64 KiB follow; a brace is found, so reading goes on up to MaxSceneDumpBytes + 1 and the
// file ends first. A file shorter than the first read goes straight to RecipeOfFile with what it
// holds.
Recipe ReadRecipeFile(const std::string& path, FileKinds kinds) {
    FileSource file(path, kinds);
    // Enough to tell a PNG and a BMP apart from the rest.
    std::string bytes;
    bool ended = file.ReadInto(bytes, PngStart.size());
    if (bytes.starts_with(PngStart)) {
        // The bytes already read are replayed before the rest of the file, so the PNG reader sees
        // the stream from its start without seeking back, which a pipe could not do.
        PrefixedSource png(bytes, file);
        return RecipeOfPngTexts(ReadPngTexts(png, PngReading::TextsOnly));
    }
    // A dump's brace comes after a few blanks at most: a file that is none
    // is told so without reading it all.
    if (!ended && !bytes.starts_with("BM")) ended = file.ReadInto(bytes, std::size_t{1} << 16);
    // A non-dump is not read past its first 64 KiB; RecipeOfFile then refuses those bytes. The one
    // byte above the limit tells a file of exactly MaxSceneDumpBytes, which ends, from a larger
    // one, which does not.
    if (!ended && StartsAsDump(bytes)) {
        ended = file.ReadInto(bytes, MaxSceneDumpBytes + 1);
        if (!ended) throw Failure("larger than any scene dump Tessaro writes");
    }
    return RecipeOfFile(bytes);
}

std::string RecipeDumpJson(const Recipe& recipe, const RenderSettings& renderSettings, const Scene& scene,
                           const ViewBasis& view) {
    // The recipe is checked before anything is written, so no dump is made that RecipeOfDump's
    // final check would refuse.
    if (std::string problem = RecipeProblem(recipe); !problem.empty()) throw Failure(problem);
    std::vector<std::string> listTexts;
    // Lists are written in index order, the order RecipeOfDump reads them back by position.
    for (int list = 0; list < ListCount; ++list)
        listTexts.push_back(ItemText(list, recipe.Choice(list), Texts(Language::Japanese)));
    // A recipe with no component passes an empty name.
    return SceneDumpJson({recipe.dataNumber, listTexts, recipe.switches, recipe.window.width, recipe.window.height,
                          renderSettings, scene, view, recipe.seed, recipe.samples,
                          recipe.component ? ComponentName(*recipe.component) : std::string_view()});
}

}  // namespace tessaro
