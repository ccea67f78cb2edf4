// CPopup: the numbers that rise over a unit when a battle action changes a value, and the
// battle's two word labels (miss, level up). Its first update spawns every particle (layer 8,
// depth test off) and it ends; the particles run on their own. Registered by its constructors
// (layer 16, group 1 or 2 under the create-in-group-2 switch, draw mask 1). Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "effect/runtime/effect.h"

namespace tovrane::efEffect {

inline constexpr std::int32_t PopupMissLabel = 10;
inline constexpr std::int32_t PopupLevelUpLabel = 11;
inline constexpr std::int32_t PopupParticleLayer = 8;
inline constexpr std::uint32_t PopupMaxDigits = 10;

class CPopup final : public CEffect {
 public:
  // A label: kind 10 (miss) or 11 (level up).
  CPopup(const D3DXVECTOR3* at, std::int32_t kind);
  // A number in digit row `kind` (0 to 4); its magnitude is shown (the sign lies in the kind),
  // the most negative int as 2147483648. Emphasised numbers are bigger and shrink in.
  CPopup(const D3DXVECTOR3* at, std::int32_t number, std::int32_t kind, bool emphasised);

  // Spawns the digits or the label with its echoes; any other kind spawns nothing. Always false.
  bool Update(double dt) override;

  std::uint32_t remaining = 0;  // the magnitude, divided by 10 while the digits are taken
  std::int32_t kind;
  std::array<std::int32_t, PopupMaxDigits> digits{};  // least significant first; -1 where unused
  std::uint32_t digit_count = 0;
  std::uint32_t digit_cursor = 0;
  std::int32_t row;
  bool emphasised = false;

 private:
  void SpawnDigits(float scale);
  void SpawnLabel(float scale, float distance);
};

// The pop-ups' easings: the label's jump and bounce (x in seconds), its growth over the first 30
// per cent of its life, and the emphasised digits' shrink over the first 20 per cent.
float EasePopupBounce(double x);
float EaseRamp30(double x);
float EaseSquareRamp20(double x);

// The camera's horizontal right axis for a view direction; (1, 0, 0) for a vertical view.
D3DXVECTOR3 PopupRightAxis(const D3DXVECTOR3& view_direction);

}  // namespace tovrane::efEffect
