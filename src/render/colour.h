// Colours as the drawing operations take them: red + 256 * green + 65536 *
// blue in one 32-bit number, and the few named colours the windows use.
#pragma once

#include <cstdint>

namespace tessaro {

constexpr std::uint32_t PackColour(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red) + 256u * static_cast<std::uint32_t>(green) +
           65536u * static_cast<std::uint32_t>(blue);
}
constexpr int RedOf(std::uint32_t colour) { return static_cast<int>(colour & 0xFFu); }
constexpr int GreenOf(std::uint32_t colour) { return static_cast<int>((colour >> 8) & 0xFFu); }
constexpr int BlueOf(std::uint32_t colour) { return static_cast<int>((colour >> 16) & 0xFFu); }

namespace Colour {
// The render window's and the doodle pad's background, and the parameter
// window's lower panel.
constexpr std::uint32_t DarkBlue = PackColour(0, 0, 128);
constexpr std::uint32_t Cyan = PackColour(0, 255, 255);
constexpr std::uint32_t Yellow = PackColour(255, 255, 0);
constexpr std::uint32_t White = PackColour(255, 255, 255);
constexpr std::uint32_t Grey = PackColour(128, 128, 128);
constexpr std::uint32_t LightGrey = PackColour(192, 192, 192);
constexpr std::uint32_t Green = PackColour(0, 128, 0);
}  // namespace Colour

}  // namespace tessaro
