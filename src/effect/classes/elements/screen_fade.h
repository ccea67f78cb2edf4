// The two fades the element and special effects create through their creator functions (the
// factory never makes them by id): CScreenFade covers the whole back buffer with one colour
// whose alpha rises, holds and falls over a fixed time; CFieldFade is a timed entry of the
// effect table that lives for a start delay plus a duration and draws nothing. Main thread only.
#pragma once

#include <cstdint>

#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

inline constexpr std::int32_t ScreenFadeLayer = 8;

class CScreenFade final : public CEffect {
 public:
  // Layer 8, group 1 (2 under the create-in-group-2 switch), draw mask 1, clock 0, registered in
  // a free slot. The colour's alpha byte is the most the fill reaches.
  CScreenFade(D3DCOLOR colour, double duration, float fade_in, float fade_out_start);

  // Alive while the clock (advanced by the table first) is below the duration.
  bool Update(double dt) override;
  // Fills the back buffer in the colour at the envelope's alpha (rise over the fraction
  // fade_in, hold, fall from fade_out_start), blending over what is drawn; puts back every
  // device state it changed and could read. Always true.
  bool Draw() override;
  // The alpha byte the fill has at the current clock.
  std::uint32_t CurrentAlpha() const;

  double duration;
  D3DCOLOR colour;
  std::uint32_t base_alpha;
  float fade_in;
  float fade_out_start;
};

class CFieldFade final : public CEffect {
 public:
  // Layer 16, group 1 (2 under the create-in-group-2 switch), draw mask 1, clock 0, registered.
  CFieldFade(double duration, float target, double start_delay);

  // Alive while the delay has not run out, then while (clock - delay) / duration is below 1;
  // a duration of 0 ends at the first update after the delay.
  bool Update(double dt) override;

  double duration;
  double start_delay;
  // Kept for the effects that create it; nothing reads them.
  float current_value = 1.0f;
  float target_value;
};

// A registered screen fade; the fractions come as doubles and are kept as floats.
CScreenFade* CreateScreenFade(D3DCOLOR colour, double duration, double fade_in, double fade_out_start);
// A registered field fade, or null when both the duration and the start delay are 0.
CFieldFade* CreateFieldFade(double duration, float target, double start_delay);

// The fades are made by other effects only: the family registers no maker or composition.
void InstallFadeMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect
