/*
 * Picks the save folder: the user's desktop when no windows folder is set, else that folder plus a
 * fixed name.
 */
#include "program/program_state.h"

namespace tessaro {

std::string DesktopFolder(std::string_view windowsFolder, std::string_view userDesktop) {
    if (windowsFolder.empty()) return std::string(userDesktop);
    std::string folder(windowsFolder);
    // A folder already ending in '/' gets no second one.
    if (folder.back() != '/') folder += '/';
    return folder + "ﾃﾞｽｸﾄｯﾌﾟ";
}

}  // namespace tessaro
