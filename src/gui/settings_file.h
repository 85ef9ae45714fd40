// The file the desktop program keeps its settings in between runs (the
// library's recording switch), and the move of the file an older version
// kept them in.
#pragma once

#include <QString>

namespace tessaro {

struct SettingsFile {
    QString path;  // where the settings are read and written
    // Why the older file could not be moved; empty when nothing went wrong.
    // `path` is then the older file, so that no setting is lost.
    QString problem;
};

// $XDG_CONFIG_HOME/tessaro/tessaro.conf (~/.config/tessaro/tessaro.conf
// where the variable is unset or not an absolute path). Versions that named
// no organisation left their settings where Qt puts them then,
// "Unknown Organization/Tessaro.conf" in the same folder: that file is moved
// here once, while there is no file here yet; a file here is never
// replaced, and the older folder is removed when the move leaves it empty.
// Nothing is made when there is nothing to move.
SettingsFile PlaceSettingsFile();

}  // namespace tessaro
