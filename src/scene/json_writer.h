// JSON text written front to back, for the scene dump and the story of a
// pixel: the caller opens and closes objects and arrays and names each
// member; commas, quoting and indentation are done here.
//
// Strings are escaped as JSON asks (quote, backslash, control characters as
// \u00XX) and made valid UTF-8 (each byte that is not becomes U+FFFD).
// Numbers take their shortest form that reads back as the same double (or
// float). JSON has no literal for a number that is not finite: such a number
// is written as the string "nan", "inf" or "-inf", so that the text still
// says what it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class JsonWriter {
public:
    enum class Layout {
        Compact,   // no blanks at all: {"a":[1,2]}
        Indented,  // each member on a line of its own, two blanks a level
    };
    explicit JsonWriter(Layout layout = Layout::Compact) : layout_(layout) {}

    // Names the next value; needed inside an object, not inside an array.
    JsonWriter& Key(std::string_view key);

    JsonWriter& BeginObject() { return Open('{', false); }
    JsonWriter& EndObject() { return Close('}'); }
    // An array's elements go on lines of their own in the indented layout,
    // unless `oneLine`: then "[1, 2, 3]".
    JsonWriter& BeginArray(bool oneLine = false) { return Open('[', oneLine); }
    JsonWriter& EndArray() { return Close(']'); }

    JsonWriter& Number(double value);
    JsonWriter& Number(float value);
    JsonWriter& Whole(long long value);
    JsonWriter& Bool(bool value);
    JsonWriter& String(std::string_view text);

    // The text so far, with a line end after the outermost value.
    std::string Take();

private:
    struct Level {
        bool oneLine;
        bool empty = true;
    };
    JsonWriter& Open(char bracket, bool oneLine);
    JsonWriter& Close(char bracket);
    // Starts a value: the comma and line break after the previous one, and
    // the key when one was named.
    void BeforeValue();
    void NewLine();

    Layout layout_;
    std::string text_;
    std::string key_;
    bool keyed_ = false;
    std::vector<Level> levels_;
};

// `text` as a JSON string with its quotes.
std::string JsonString(std::string_view text);

}  // namespace tessaro
