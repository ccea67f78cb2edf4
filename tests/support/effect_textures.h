// Small generated pictures under every effect texture short name the element effects use, written
// into a program folder's "bmp\effect" so that effect pictures show shapes: a ring for the circles
// and rings, a cross for the crosses and shines, a streak for hits, lightning, beams, wind and the
// ring model's band, and a soft radial disc for the rest. White with the shape in the alpha, so
// the particles' colours show as given.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/picture_files.h"

namespace test_support {

inline constexpr std::string_view EffectTextureNames[] = {
    "ball_02",    "ball_03",    "ball_05",    "smoke",      "smoke_00",   "shine_00",   "circle_01", "circle_02",
    "circle_04",  "circle_11",  "circle_18",  "circle_19",  "circle_30",  "cross_00",   "cross_01",  "hit1",
    "hit2",       "spark_ball", "explo_00",   "explo_16",   "blood_00",   "bubble_00",  "wind_00",   "wind_03",
    "ice_00",     "ice_01",     "thunder_00", "thunder_04", "thunder_10", "beam_00",    "beam_02",   "effect01",
    "effect06",   "effect09",   "s_ring0",    "ring00",     "stone_01"};

// The alpha (0 to 1) of the named shape at (u, v) in -1 to 1.
inline double EffectTextureAlpha(const std::string_view name, const double u, const double v) {
  const double r = std::hypot(u, v);
  const auto starts = [&](const std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; };
  if (starts("circle") || name.find("ring") != std::string_view::npos) return std::clamp(1.0 - std::fabs(r - 0.75) / 0.2, 0.0, 1.0);
  if (starts("cross") || starts("shine")) {
    const double arm = std::min(std::fabs(u), std::fabs(v));
    return std::clamp(1.0 - arm / 0.15, 0.0, 1.0) * std::clamp(1.0 - r, 0.0, 1.0);
  }
  if (starts("hit") || starts("thunder") || starts("beam") || starts("wind") || starts("effect")) {
    return std::clamp(1.0 - std::fabs(u) / 0.35, 0.0, 1.0) * std::clamp(1.0 - std::fabs(v), 0.0, 1.0);
  }
  return std::clamp(1.0 - r, 0.0, 1.0);
}

// Writes "<program>/bmp/effect/<name>.png" (32 x 32, RGBA) for every name above.
inline void WriteEffectTextures(const std::filesystem::path& program) {
  constexpr int kSize = 32;
  const std::filesystem::path folder = program / "bmp" / "effect";
  std::filesystem::create_directories(folder);
  PngLayout layout;
  layout.width = kSize;
  layout.height = kSize;
  layout.color_type = 6;
  for (const std::string_view name : EffectTextureNames) {
    std::vector<std::uint16_t> samples;
    samples.reserve(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const double u = (x + 0.5) / kSize * 2.0 - 1.0, v = (y + 0.5) / kSize * 2.0 - 1.0;
        const double alpha = EffectTextureAlpha(name, u, v);
        samples.insert(samples.end(), {255, 255, 255, static_cast<std::uint16_t>(std::lround(alpha * 255.0))});
      }
    }
    WriteBytes(folder / (std::string(name) + ".png"), MakePng(layout, samples));
  }
}

}  // namespace test_support
