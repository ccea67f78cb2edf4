// The effect kernels of font texts (drop shadow, outline, wide outline): offset lists at font
// size 24 with a weight and an exponent, chosen by the effect kind and the font's height, and
// scaled for the height in use.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tovrane::widget {

struct effect_kernel_t {
  std::vector<std::array<float, 2>> offsets;
  double weight;
  double exponent;
};

// The kernel of an effect kind at a font height; null for kinds without an effect.
const effect_kernel_t* effect_kernel(std::int32_t effect_kind, std::int32_t font_height);

// The effect's alpha for a text alpha A: A x m x weight, m = (A / 255)^exponent below 255,
// truncated and clamped to 0-255.
std::uint32_t effect_alpha(std::uint32_t text_alpha, const effect_kernel_t& kernel);

// The kernel's offsets scaled for a font height (cached per kernel and size key).
const std::vector<std::array<float, 2>>& scaled_offsets(const effect_kernel_t& kernel, std::int32_t font_height);

}  // namespace tovrane::widget
