#pragma once
// The program's palette. Every component is an exact multiple of 1/256, so 255 gives
// 0.99609375: only white is a full 1.0.
#include "engine/math/vec3.h"

namespace colors_detail {
constexpr float Channel(int n) { return static_cast<float>(n) / 256.0f; }
constexpr Vec3 Rgb(int r, int g, int b) { return Vec3(Channel(r), Channel(g), Channel(b)); }
}  // namespace colors_detail

inline constexpr Vec3 ColorRed = colors_detail::Rgb(232, 0, 6);        // console "@1"
inline constexpr Vec3 ColorGreen = colors_detail::Rgb(3, 255, 38);     // console "@2"
inline constexpr Vec3 ColorBlue = colors_detail::Rgb(0, 143, 254);     // console "@3"
inline constexpr Vec3 ColorWhite = Vec3(1.0f, 1.0f, 1.0f);             // console default
inline constexpr Vec3 ColorBlack = colors_detail::Rgb(0, 0, 0);        // console "@4"
inline constexpr Vec3 ColorYellow = colors_detail::Rgb(255, 255, 60);  // console "@5"
inline constexpr Vec3 ColorCyan = colors_detail::Rgb(0, 219, 254);     // console "@6"
inline constexpr Vec3 ColorPurple = colors_detail::Rgb(156, 0, 156);
inline constexpr Vec3 ColorNavy = colors_detail::Rgb(0, 0, 127);
inline constexpr Vec3 ColorMaroon = colors_detail::Rgb(127, 0, 0);
inline constexpr Vec3 ColorOrange = colors_detail::Rgb(252, 127, 0);
inline constexpr Vec3 ColorTeal = colors_detail::Rgb(0, 147, 147);
inline constexpr Vec3 ColorGrey = colors_detail::Rgb(127, 127, 127);
inline constexpr Vec3 ColorLightGrey = colors_detail::Rgb(210, 210, 210);
inline constexpr Vec3 ColorSeaGreen = colors_detail::Rgb(0, 131, 126);
inline constexpr Vec3 ColorPink = colors_detail::Rgb(255, 124, 230);
inline constexpr Vec3 ColorBrown = colors_detail::Rgb(122, 74, 28);
inline constexpr Vec3 ColorBlack2 = colors_detail::Rgb(0, 0, 0);

// Blending on with (source alpha, one minus source alpha); the previous state is not kept.
void EnableAlphaBlend();
// Blending on with (one, one); the previous state is not kept.
void EnableAdditiveBlend();
