// The wind spells' makers.
#include "effect/classes/elements/wind_makers.h"

#include "effect/classes/elements/wind.h"

namespace tovrane::efEffect {
namespace {

// Id 59: the tornado 10.8 wide and 36 high at the point.
CEffect* MakeTornado(const EffectRequest& /*request*/, const FactoryArgs& args) {
  constexpr float kWidth = 10.8f;
  constexpr float kHeight = 36.0f;
  return new CTornado(args.position, kWidth, kHeight);
}

// Id 341: a moving tornado 2.25 times the scale, standing still, living 3 s from the request's
// start clock.
CEffect* MakeMoveTornado(const EffectRequest& /*request*/, const FactoryArgs& args) {
  constexpr float kSizePerScale = 2.25f;
  constexpr double kSpeed = 5.0;
  return new CMoveTornado(args.position, 0.0f, kSizePerScale * args.scale, kSpeed, args.start);
}

template <void (*Recipe)(const D3DXVECTOR3&, float)>
CEffect* RunWindRecipe(const EffectRequest& /*request*/, const FactoryArgs& args) {
  Recipe(args.position, args.scale);
  return nullptr;
}

}  // namespace

void InstallWindMakers(const AddEffectMaker& add_maker, const AddEffectComposition& /*add_composition*/) {
  add_maker("efEffect::CTornado", MakeTornado);
  add_maker("efEffect::CMoveTornado", MakeMoveTornado);
  add_maker("efEffect::MakeWindSonic_57", RunWindRecipe<MakeWindSonic_57>);
  add_maker("efEffect::MakeWindSonic_58", RunWindRecipe<MakeWindSonic_58>);
}

}  // namespace tovrane::efEffect
