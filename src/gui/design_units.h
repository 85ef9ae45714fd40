// The units the windows are designed in, once for every Qt window: twips
// (15 to a pixel at 96 dots per inch), the two font names with what stands
// in for them here, the named colours as Qt takes them, and UTF-8 texts as
// QStrings.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <string_view>

#include "render/colour.h"

namespace tessaro {

// Twips to pixels at 96 dots per inch, rounded.
constexpr int Twips(int twips) { return (twips * 2 + 15) / 30; }
inline QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}
// 96 dots per inch in the dots per meter a QImage carries: a point is 4/3
// of a pixel, whatever the screen says.
constexpr int DotsPerMeter96 = 3780;

// The two font names the windows are designed with; InstallFontSubstitutions
// maps them onto fonts this machine has.
inline constexpr const char* ProportionalGothic = "ＭＳ Ｐゴシック";
inline constexpr const char* FixedGothic = "ＭＳ ゴシック";
void InstallFontSubstitutions();
QFont DesignFont(const char* family, double points, bool bold = false);
// The substitutions, and the application font the forms use by default.
void SetUpApplicationFonts();

// Packed red + 256 * green + 65536 * blue <-> Qt's 0xffRRGGBB.
constexpr QRgb ToQRgb(std::uint32_t colour) { return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)); }
constexpr std::uint32_t FromQRgb(QRgb rgb) { return PackColour(qRed(rgb), qGreen(rgb), qBlue(rgb)); }
inline QColor ToQColor(std::uint32_t colour) { return QColor(ToQRgb(colour)); }

// A UTF-8 text of the core as a QString.
inline QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The commands a window's events go to while the program runs; null once
// the parameter window has closed and the program handles nothing more.
template <class Commands>
Commands* Live(Commands* commands) {
    return commands && !commands->Ended() ? commands : nullptr;
}

}  // namespace tessaro
