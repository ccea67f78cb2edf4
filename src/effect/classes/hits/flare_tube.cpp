// The flaring tube.
#include "effect/classes/hits/flare_tube.h"

#include "effect/channels/channels.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/particles/spawner_parts.h"
#include "effect/view/effect_resources.h"

namespace tovrane::efEffect {
namespace {

// Builds one ring model that spreads sideways while its height sinks to nothing. The descriptor
// carries the starting pose and the channels carry the end pose, so the two must be changed
// together.
constexpr double kTubeLife = 0.3;
constexpr std::int32_t kTubeColumns = 12;
constexpr float kTubeTopRadius = 1.5f;
constexpr float kTubeBottomRadius = 1.0f;
constexpr float kTubeTwist = 0.15707964f;  // a fortieth of a turn over the tube's life

}  // namespace

CEffectModel* SpawnFlareTube(const D3DXVECTOR3& foot, const D3DCOLOR colour, const float width, const float height,
                             const std::int32_t layer, const EasingFunction fade) {
  const float angle = HitTurn * spawner::DrawU();
  const ModelDesc desc{foot, {0.7f * width, 4.0f * width * height, 0.7f * width}, angle, colour, colour,
                       {0.0f, 0.0f, 3.0f, 1.0f}};
  auto* const tube = new CEffectModel(desc, layer, kTubeLife);
  // The band is built before texture and channels, so a failure leaves here with none of them
  // attached.
  if (!tube->model.CreateRing(kTubeColumns, 0, kTubeBottomRadius, kTubeTopRadius)) return nullptr;
  LoadEffectTexture(&tube->texture, u"effect09");
  tube->start.top_color = spawner::WithAlpha(colour, 0);  // the tube fades out toward its top rim
  // Linear from the descriptor's size: width 2 and height 1.5 go from 1.4, 12, 1.4 to 2, 0, 2.
  tube->scale_channel = {ChannelLerp3, EaseLinear, {width, 0.0f, width}, {}};
  // The target is an absolute angle, hence the drawn start angle is added again.
  tube->angle_channel = {ChannelLerp1, EaseLinear, {angle + kTubeTwist}, {}};
  tube->opacity_channel = {ChannelEnvelope, fade, {0.2f}, {0.6f}};
  tube->cull_back_faces = 0;
  return tube;
}

}  // namespace tovrane::efEffect
