// Lightning: a bolt along a two-piece quadratic curve from a start through an apex region to an
// end, its inner points jittered anew every re-jitter interval, drawn as a screen-space strip of
// constant world width (CEffectThunder); a whole bolt that fades out over its life
// (CLightningVolt); and a short piece of bolt that runs along its path with pointed ends
// (CLightningRun). Bolts hold at most 33 points in fixed arrays; nothing is allocated per frame.
// Main thread only.
#pragma once

#include <cstdint>

#include "device/d3d/texture.h"
#include "effect/runtime/effect.h"
#include "platform/kernel/types.h"

namespace tovrane {

inline constexpr std::int32_t ThunderMaxSegments = 32;

class CEffectThunder : public CEffect {
 public:
  // Layer 5, group 1 (2 under the create-in-group-2 switch), draw mask 1, registered in a free
  // slot; the interval (seconds, 0 = never) is kept as a double.
  CEffectThunder(const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& end, float width, float jitter,
                 std::int32_t unused, float rejitter_interval, std::int32_t unused2);
  // Releases the texture.
  ~CEffectThunder() override;

  // Clamps the segment count to 1 to 32, rebuilds the curve when the count changed, jitters the
  // inner points and moves the texture along the bolt by a random step.
  void BuildPath();
  // Re-jitters whenever the clock passes a multiple of the interval; never ends by itself.
  bool Update(double dt) override;
  // Draws the points first to last drawn as strips (split at points behind the camera); false
  // when the curve was not built for the segment count.
  bool Draw() override;

  std::int32_t built_segments = -1;
  D3DXVECTOR3 curve_points[ThunderMaxSegments + 1];
  D3DXVECTOR3 bolt_points[ThunderMaxSegments + 1];
  D3DTexture* texture = nullptr;
  D3DXVECTOR3 start;
  D3DXVECTOR3 apex;
  D3DXVECTOR3 end;
  float width;
  float jitter;
  std::int32_t segments = 0;
  double rejitter_interval;
  D3DCOLOR strip_color = 0xFFFFA0FFu;
  float u_left = 0.0f;
  float v_first = 0.0f;
  float u_right = 0.25f;
  float v_second = 0.25f;
  std::int32_t first_drawn = 0;
  std::int32_t last_drawn = 0;
  std::uint8_t caps = 0;
  D3DCOLOR cap_color = 0xFF603EFAu;
  std::uint8_t depth_test = 1;

 protected:
  // Re-jitters when the step that ended at the clock passed a multiple of the interval.
  void Rejitter(double dt);
  // The segment count of a bolt: `requested`, or from the path length L over the width when 0
  // (1 when that quotient is no positive number); also the jitter from L when it is 0.
  void TakeShape(float jitter_or_zero, std::int32_t segments_or_zero);
};

class CLightningVolt : public CEffectThunder {
 public:
  // Interval 0.03 s; jitter (L x width / 10 when 0) and segments (trunc(L / width / 5) when 0)
  // from the path length L = |start - apex| + |end - apex|; all points drawn; the path built.
  CLightningVolt(const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& end, float width,
                 std::int32_t unused, float jitter, std::int32_t segments, double life);
  // Re-jitters, ends after its life, loads "thunder_00" (layer 6: "thunder_10") when it has no
  // texture, fades strip and caps with the clock, and stops changing after 80 per cent of its life.
  bool Update(double dt) override;

  double life;
};

class CLightningRun : public CEffectThunder {
 public:
  // A volt's shape with pointed ends and the named texture, whose drawn window runs along the
  // path: `run_length` of it at a time, from before the start to past the end over its life.
  static CLightningRun* Create(const WCHAR* texture_name, const D3DXVECTOR3& start, const D3DXVECTOR3& apex,
                               const D3DXVECTOR3& end, float width, std::int32_t unused, float jitter,
                               std::int32_t segments, std::int32_t unused2, double life, float run_length);
  bool Update(double dt) override;

  double life;
  float run_length;

 private:
  CLightningRun(const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& end, float width, float jitter,
                std::int32_t segments, double life, float run_length);
};

}  // namespace tovrane
