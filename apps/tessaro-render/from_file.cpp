/*
 * Turns a file back into the command-line arguments that re-make its picture. ArgumentsFromFile
 * tells the kind of file from its first bytes. A PNG's text chunks, or the members of a JSON scene
 * dump, become a list of picture texts that ArgumentsOfTexts turns into arguments. ReadWholeFile
 * loads the bytes up to a fixed size limit. Every problem is reported as a Failure with a readable
 * message.
 */
#include "from_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "options.h"
#include "program/settings.h"
#include "render/picture_file.h"
#include "scene/conversions.h"
#include "tracer/tracer.h"

namespace tessaro {

namespace {

// 1 << 30 bytes, which is 1 GiB.
constexpr std::size_t MaxFileBytes = std::size_t{1} << 30;
constexpr std::string_view DumpFormat = "tessaro-scene-1";

std::vector<std::string> ArgumentsFromPng(std::string_view png) {
    const std::vector<PictureText> texts = ReadPngTexts(png);
    const auto software = std::find_if(texts.begin(), texts.end(),
                                       [](const PictureText& t) { return t.keyword == "Software"; });
    // A PNG is accepted only if it has a "Software" text starting with one of the two program
    // names; any other PNG is refused.
    if (software == texts.end()) throw Failure("this PNG was not written by Tessaro: it names no program");
    // The renderer, or the desktop program's anti-aliased save.
    if (!software->text.starts_with("tessaro-render ") && !software->text.starts_with("Tessaro "))
        throw Failure("this PNG was not written by Tessaro but by " + software->text);
    return ArgumentsOfTexts(texts);
}

using Json = nlohmann::json;

const Json& Member(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) throw Failure(std::string("the scene dump has no ") + key);
    return *it;
}

// The range check is done on the 64-bit value before it is narrowed to int, so for example 40000
// with a maximum of 32767 fails instead of being cast.
int WholeMember(const Json& object, const char* key, int min, int max) {
    const Json& value = Member(object, key);
    if (!value.is_number_integer() || value.get<std::int64_t>() < min || value.get<std::int64_t>() > max)
        throw Failure(std::string("the scene dump's ") + key + " is not a whole number from " +
                      std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int>(value.get<std::int64_t>());
}

const std::string& TextMember(const Json& object, const char* key) {
    const Json& value = Member(object, key);
    if (!value.is_string()) throw Failure(std::string("the scene dump's ") + key + " is not a text");
    return value.get_ref<const std::string&>();
}

// The dump's settings, as the texts a PNG of the same picture would carry.
std::vector<std::string> ArgumentsFromDump(std::string_view text) {
    Json dump;
    try {
        dump = Json::parse(text);
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at ..." without its
        // tag; a number beyond the doubles is an out_of_range error.
        const std::string what = e.what();
        // Keeps the text after the "] " that ends the library's tag.
        throw Failure("not a scene dump: " + what.substr(what.find(']') + 2));
    }
    if (!dump.is_object()) throw Failure("not a scene dump: it is not a JSON object");
    const auto format = dump.find("format");
    if (format == dump.end() || !format->is_string() || format->get_ref<const std::string&>() != DumpFormat)
        throw Failure("not a scene dump of tessaro-render: its format is not " + std::string(DumpFormat));

    Options options;
    options.settings.dataNumber = TextMember(dump, "dataNumber");
    const Json& lists = Member(dump, "lists");
    // Exactly ListCount texts are needed, and each must select an item of its own list, in list
    // order.
    if (!lists.is_array() || lists.size() != ListCount)
        throw Failure("the scene dump's lists are not " + std::to_string(ListCount) + " texts");
    for (int list = 0; list < ListCount; ++list) {
        const Json& item = lists[static_cast<std::size_t>(list)];
        if (!item.is_string() || !options.settings.lists[list].SelectText(item.get_ref<const std::string&>()))
            throw Failure("the scene dump's " + std::string(ListName(list)) + " is not an item of its list");
    }
    const Json& switches = Member(dump, "switches");
    // Only the integers 0 and 1 count; 1.0 and true fail because they are not integer JSON
    // numbers.
    if (!switches.is_array() || switches.size() != 3 ||
        !std::all_of(switches.begin(), switches.end(),
                     [](const Json& s) { return s.is_number_integer() && (s == 0 || s == 1); }))
        throw Failure("the scene dump's switches are not three values 0 or 1");
    options.settings.switches = {switches[0] == 1, switches[1] == 1, switches[2] == 1};
    // Width and height must each be whole numbers from 1 to 32767.
    const PixelSize window{WholeMember(dump, "width", 1, 32767), WholeMember(dump, "height", 1, 32767)};

    std::vector<PictureText> texts = PictureTexts(options, "", window, std::nullopt);
    // The samples and the seed are optional in a dump and are added to the texts only when
    // present.
    if (dump.contains("samples"))
        texts.push_back({"samples", std::to_string(WholeMember(dump, "samples", 1, MaxSamples))});
    if (dump.contains("seed")) texts.push_back({"seed", TextMember(dump, "seed")});
    return ArgumentsOfTexts(texts);
}

}  // namespace

std::vector<std::string> ArgumentsFromFile(std::string_view bytes) {
    // "\x89PNG" is the start of the PNG signature, and "BM" the start of a BMP header.
    if (bytes.starts_with("\x89PNG")) return ArgumentsFromPng(bytes);
    if (bytes.starts_with("BM"))
        throw Failure("a BMP file holds no settings; re-make the picture from its PNG, its scene dump or its "
                      "data number");
    // Leading whitespace is skipped before looking for "{". Empty or all-blank input finds npos
    // and ends in the final Failure.
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && bytes[start] == '{') return ArgumentsFromDump(bytes);
    throw Failure("neither a PNG written by Tessaro nor a scene dump");
}

std::string ReadWholeFile(const std::string& path) {
    auto failure = [&path](int error) {
        return Failure("cannot read " + path + ": " + std::strerror(error));
    };
    // O_CLOEXEC keeps the descriptor from passing to any program started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw failure(errno);
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved before close, which may change it.
            const int error = errno;
            ::close(fd);
            throw failure(error);
        }
        if (n == 0) break;
        // The size is checked before appending, so the buffer never grows past MaxFileBytes.
        if (bytes.size() + static_cast<std::size_t>(n) > MaxFileBytes) {
            ::close(fd);
            throw Failure("cannot read " + path + ": larger than 1 GiB, more than any file tessaro-render writes");
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace tessaro
