// The record a caller hands the effect factory: which effect (its id), when it starts, where it
// shows and a few free parameters. Makers read it by reference and never keep it; the field
// order is part of the contract with the makers, so the offsets are fixed.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

inline constexpr std::int32_t EffectIdCount = 733;  // ids 1 to 733

struct EffectRequest {
  std::int32_t id = 0;
  double start = 0.0;                        // the start clock of the makers that take one; negative delays
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};    // where the effect shows
  D3DXVECTOR3 target{0.0f, 0.0f, 0.0f};      // where a projectile or beam ends; zero when none
  D3DXVECTOR3 param{0.0f, 0.0f, 0.0f};       // a direction or turn; most makers read only x
  float scale = 1.0f;                        // 1 is normal size
  std::int32_t variant = 0;                  // the colouring of ids with several (1 to 7)
  std::uint32_t value = 0;                   // 32 bits read as a float or as a signed integer
  float extra = 0.0f;                        // a float; the pop-up numbers test only its bits

  float ValueAsFloat() const { return std::bit_cast<float>(value); }
  std::int32_t ValueAsInt() const { return static_cast<std::int32_t>(value); }
  void SetValue(const float v) { value = std::bit_cast<std::uint32_t>(v); }
  void SetValue(const std::int32_t v) { value = static_cast<std::uint32_t>(v); }
  // Whether any bit of `extra` is set (-0.0 counts).
  bool ExtraBitsSet() const { return std::bit_cast<std::uint32_t>(extra) != 0; }
};
static_assert(offsetof(EffectRequest, id) == 0);
static_assert(offsetof(EffectRequest, start) == 8);
static_assert(offsetof(EffectRequest, position) == 16);
static_assert(offsetof(EffectRequest, target) == 28);
static_assert(offsetof(EffectRequest, param) == 40);
static_assert(offsetof(EffectRequest, scale) == 52);
static_assert(offsetof(EffectRequest, variant) == 56);
static_assert(offsetof(EffectRequest, value) == 60);
static_assert(offsetof(EffectRequest, extra) == 64);
static_assert(sizeof(EffectRequest) == 72);

// A float from the request converted to a count: truncated, NaN and negatives give 0, huge
// values saturate.
std::int32_t SaturatingCount(float value);

}  // namespace tovrane
