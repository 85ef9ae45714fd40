/*
 * Escapes strings and builds JSON text in one pass. Each value call first runs BeforeValue, which
 * writes the separating comma, the line break or blank of the indented layout and any pending key,
 * and then appends its own text. levels_ holds one Level for each open object or array: Open
 * pushes one and Close pops one, so every Close must match the latest Open. Take appends the final
 * line end and moves the text out.
 */
#include "scene/json_writer.h"

#include <cmath>
#include <cstdio>

#include "scene/conversions.h"

namespace tessaro {

namespace {

// The shortest text of a number, in quotes when it is not finite.
template <class Real>
std::string RealText(Real value) {
    const std::string text = ShortestText(value);
    return std::isfinite(value) ? text : '"' + text + '"';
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

JsonWriter& JsonWriter::Key(std::string_view key) {
    key_ = JsonString(key);
    keyed_ = true;
    return *this;
}

void JsonWriter::NewLine() {
    text_ += '\n';
    text_.append(2 * levels_.size(), ' ');
}

void JsonWriter::BeforeValue() {
    if (!levels_.empty()) {
        Level& level = levels_.back();
        // In the indented layout the second element of a multi-line array gets "," and then a new
        // line; in a one-line array it gets ", ", giving [1, 2].
        if (!level.empty) text_ += ',';
        if (layout_ == Layout::Indented) {
            if (!level.oneLine) NewLine();
            else if (!level.empty) text_ += ' ';
        }
        level.empty = false;
    }
    // The key is used by this value only; a Key call with no value after it is overwritten by the
    // next Key call.
    if (keyed_) {
        text_ += key_;
        text_ += layout_ == Layout::Indented ? ": " : ":";
        keyed_ = false;
    }
}

JsonWriter& JsonWriter::Open(char bracket, bool oneLine) {
    BeforeValue();
    text_ += bracket;
    // Inside a one-line array, everything stays on its line.
    levels_.push_back({oneLine || (!levels_.empty() && levels_.back().oneLine)});
    return *this;
}

JsonWriter& JsonWriter::Close(char bracket) {
    const Level level = levels_.back();
    levels_.pop_back();
    // An empty object or array closes right after its opening bracket, so it is written as {}
    // rather than on two lines.
    if (layout_ == Layout::Indented && !level.oneLine && !level.empty) NewLine();
    text_ += bracket;
    return *this;
}

JsonWriter& JsonWriter::Number(double value) {
    BeforeValue();
    text_ += RealText(value);
    return *this;
}

JsonWriter& JsonWriter::Number(float value) {
    BeforeValue();
    text_ += RealText(value);
    return *this;
}

JsonWriter& JsonWriter::Whole(long long value) {
    BeforeValue();
    text_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
    BeforeValue();
    text_ += JsonString(text);
    return *this;
}

std::string JsonWriter::Take() {
    text_ += '\n';
    return std::move(text_);
}

}  // namespace tessaro
