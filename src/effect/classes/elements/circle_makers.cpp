// The status cloud, spell circle and spark makers: each takes what its row or composition hands it.
#include "effect/classes/elements/circle_makers.h"

#include <algorithm>

#include "effect/classes/elements/magic_square.h"
#include "effect/classes/elements/spark_recipes.h"
#include "effect/classes/elements/status_cloud.h"
#include "effect/classes/status/ball_stream.h"
#include "effect/factory/effect_factory.h"
#include "tlib/rounding.h"

namespace tovrane::efEffect {
namespace {

constexpr std::int32_t kStatusBubbleLayer = 5;
constexpr std::int32_t kStatusBubbleShadeLayer = 2;

// Rows 493-499, 502 and 503: the row's smoke and bubble colours over the request's scale.
CEffect* MakeStatusSet(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeBatStatusSet_493(args.position, args.colours[0], args.scale / 3.0f, args.scale, args.colours[1], kStatusBubbleLayer);
  return nullptr;
}

CEffect* MakeBlackStatusSet(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeBatStatusSet_500(args.position, args.scale);
  return nullptr;
}

CEffect* MakeYellowStatusSet(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeBatStatusSet_501(args.position, args.scale);
  return nullptr;
}

CEffect* MakeEveryStatusSet(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeBatStatusSet_504(args.position, args.scale);
  return nullptr;
}

// Id 584: a dark status cloud with black bubbles on the shade layer and a purple one, then the
// row's sounds.
bool ComposeDarkStatus(const EffectRequest& request, CEffect** /*returned*/) {
  const float height = request.scale / 3.0f;
  MakeBatStatusSet_493(request.position, 0x78000000u, height, request.scale, 0x5A000000u, kStatusBubbleShadeLayer);
  MakeBatStatusSet_493(request.position, 0x78643296u, height, request.scale, 0x5A643296u, kStatusBubbleLayer);
  PlayEntrySounds(*EffectIdRowOf(584));
  return true;
}

// Ids 9 and 513: the row's sound, then two magic squares turning against each other for a second.
void MakeMagicSquarePair(const std::int32_t id, const EffectRequest& request) {
  PlayEntrySounds(*EffectIdRowOf(id));
  new CMagicSquare(request.position, 0x286464C8u, 1.3f * request.scale, -1.0f, 1.0);
  new CMagicSquare(request.position, 0x506464C8u, request.scale, 1.0f, 1.0);
}

// Id 9 adds three streams of balls. The id table names them without arguments: they are the
// ball streams of its sibling combo rows 7, 8 and 10, in red, blue and orange.
bool ComposeMagicSquaresAndStreams(const EffectRequest& request, CEffect** /*returned*/) {
  constexpr std::int32_t kStreamLayer = 5;
  MakeMagicSquarePair(9, request);
  for (const D3DCOLOR colour : {0xC8C83232u, 0xC83232C8u, 0xC8C86432u})
    SpawnBallStream(request.position, colour, request.scale, kStreamLayer, 0.0);
  return true;
}

bool ComposeMagicSquares(const EffectRequest& request, CEffect** /*returned*/) {
  MakeMagicSquarePair(513, request);
  return true;
}

// Rows 511 (orange, k = 1.2) and 512 (clear blue, k = 1); both at least 3 wide.
CEffect* MakeSkillCircle(const EffectRequest& request, const FactoryArgs& args) {
  const bool orange = request.id == 511;
  const float size = std::max(3.0f, args.scale);
  new CSkill(args.position, orange ? 0xC8C86432u : 0x006464C8u, size, 4.0f * size, orange ? 1.2 : 1.0);
  return nullptr;
}

// The ring rows: the centre is the position, R the scale and S the handed value.
CEffect* MakeRedSparks(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeParticles_570(args.position, args.scale, args.numbers[0]);
  return nullptr;
}

CEffect* MakeSmokeSparks(const EffectRequest& /*request*/, const FactoryArgs& args) {
  SpawnRingSparks(args.position, args.scale, args.numbers[0]);
  return nullptr;
}

CEffect* MakeWaterySparks(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeParticles_572(args.position, args.scale, args.numbers[0]);
  return nullptr;
}

CEffect* MakeDeepSparks(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeParticles_573(args.position, args.scale, args.numbers[0]);
  return nullptr;
}

// Row 574 hands the colour index in `extra` first, then S in the value.
CEffect* MakePulseSparks(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeParticles_574(args.position, args.scale, args.numbers[1], truncate_to_int32(args.numbers[0]));
  return nullptr;
}

// Row 703 hands the element number as its variant and S in the value.
CEffect* MakeElementSparks(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeParticles_703(args.position, args.scale, args.numbers[0], args.integers[0]);
  return nullptr;
}

// The rising spark as a composition hands it: S in sizes[0], the colour and end colour, the
// layer and the life.
CEffect* MakeRisingSpark(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeParticles_691(args.position, args.sizes[0], args.colours[0], args.colours[1], args.layer, args.life);
  return nullptr;
}

}  // namespace

void InstallCircleMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
  add_maker("efEffect::MakeBatStatusSet_493", MakeStatusSet);
  add_maker("efEffect::MakeBatStatusSet_500", MakeBlackStatusSet);
  add_maker("efEffect::MakeBatStatusSet_501", MakeYellowStatusSet);
  add_maker("efEffect::MakeBatStatusSet_504", MakeEveryStatusSet);
  add_composition(584, ComposeDarkStatus);
  add_composition(9, ComposeMagicSquaresAndStreams);
  add_composition(513, ComposeMagicSquares);
  add_maker("efEffect::CSkill", MakeSkillCircle);
  add_maker("efEffect::MakeParticles_570", MakeRedSparks);
  add_maker("efEffect::SpawnRingSparks", MakeSmokeSparks);
  add_maker("efEffect::MakeParticles_572", MakeWaterySparks);
  add_maker("efEffect::MakeParticles_573", MakeDeepSparks);
  add_maker("efEffect::MakeParticles_574", MakePulseSparks);
  add_maker("efEffect::MakeParticles_703", MakeElementSparks);
  add_maker("efEffect::MakeParticles_691", MakeRisingSpark);
}

}  // namespace tovrane::efEffect
