// Re-making a picture from a file: the settings that a PNG of
// tessaro-render or of the desktop program's anti-aliased save carries in
// its text chunks, or those of a scene dump, as the options that draw the
// same picture again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// The options, each as "--name=value", that draw again the picture that
// `bytes` describe: a PNG written by Tessaro, or a scene dump
// (--dump-scene). Throws Failure saying what is wrong for any other file,
// and for a damaged one.
std::vector<std::string> ArgumentsFromFile(std::string_view bytes);

// The whole content of the file at `path`. Throws Failure naming the path
// and the system's reason when it cannot be read, or when it is larger than
// any file tessaro-render writes (1 GiB).
std::string ReadWholeFile(const std::string& path);

}  // namespace tessaro
