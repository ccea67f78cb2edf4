// The fire spells' makers and the bolt compositions.
#include "effect/classes/elements/fire_makers.h"

#include "effect/classes/elements/fire_burst.h"
#include "effect/classes/elements/fire_projectiles.h"
#include "effect/particles/bursts.h"

namespace tovrane::efEffect {
namespace {

// Ids 97, 126 and 143 (with the stat-up columns).
CEffect* MakeGroundFlame(const EffectRequest& request, const FactoryArgs& args) {
  return MakeGroundFlame_97(request, args.colours[0], request.id == 143);
}

CEffect* MakeFireBurst(const EffectRequest& request, const FactoryArgs& args) {
  return MakeFireBurst_121(request, args.colours[0]);
}

CEffect* MakeBolt96(const EffectRequest& request, const FactoryArgs& /*args*/) { return MakeFireShoot_96(request); }

// Ids 110 to 113: the direction's y is the first value, its x the parameter.
CEffect* MakeFireBall(const EffectRequest& request, const FactoryArgs& args) {
  return new CFireBall(args.position, args.colours[0], request.ValueAsFloat(), args.start, request.param.x, args.scale);
}

CEffect* MakeRotateFireBall(const EffectRequest& request, const FactoryArgs& args) {
  return new CRotateFireBall(args.position, request.ValueAsFloat(), args.start, args.scale);
}

CEffect* MakeFireBreath2(const EffectRequest& request, const FactoryArgs& args) {
  return new CFireBreath2(args.position, args.colours[0], request.ValueAsFloat(), args.start, request.param.x,
                          args.scale);
}

// Ids 216 to 219 through the factory's breaths: the travel time in numbers[0], from the point to
// the request's target, the size in sizes[0], the row's colour, on the high layer.
CEffect* MakeFireBreath(const EffectRequest& request, const FactoryArgs& args) {
  return new CFireBreath(args.numbers[0], args.position, request.target, args.sizes[0], args.colours[0], true,
                         args.register_mode);
}

CEffect* MakeBreathFan(const EffectRequest& request, const FactoryArgs& args) {
  MakeFireBreath_462(args.position, request.target, args.scale, request.variant, request.ValueAsFloat());
  return nullptr;
}

// Ids 114 to 117 and 158: a shine burst in the id's colours, then the bolt, handed back.
bool ComposeBolt(const EffectRequest& request, CEffect** returned) {
  struct Bolt {
    D3DCOLOR shine;
    D3DCOLOR shine_end;
    D3DCOLOR colour;
    bool arc;
    bool ground_flames;
  };
  static constexpr Bolt kBlue{0x006464C8u, 0x003232C8u, 0xC86464C8u, true, false};
  static constexpr Bolt kYellow{0x00969632u, 0x00C86432u, 0xC8969632u, true, false};
  static constexpr Bolt kPurple{0x00C86496u, 0x00643296u, 0xC8643296u, true, false};
  static constexpr Bolt kPurpleFlames{0x00C86496u, 0x00643296u, 0xC8643296u, true, true};
  static constexpr Bolt kPurpleStraight{0x00C86496u, 0x00643296u, 0xC8643296u, false, false};
  const Bolt& bolt = request.id == 114   ? kBlue
                     : request.id == 115 ? kYellow
                     : request.id == 116 ? kPurple
                     : request.id == 117 ? kPurpleFlames
                                         : kPurpleStraight;
  SpawnShineBurst(request.position, bolt.shine, 2.0f * request.scale, bolt.shine_end, 0.5, 0.0);
  *returned = MakeFireShoot_114(request, bolt.colour, bolt.arc, bolt.ground_flames);
  return true;
}

}  // namespace

void InstallFireMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
  add_maker("efEffect::MakeGroundFlame_97", MakeGroundFlame);
  add_maker("efEffect::MakeFireBurst_121", MakeFireBurst);
  add_maker("efEffect::MakeFireShoot_96", MakeBolt96);
  add_maker("efEffect::CFireBall", MakeFireBall);
  add_maker("efEffect::CRotateFireBall", MakeRotateFireBall);
  add_maker("efEffect::CFireBreath2", MakeFireBreath2);
  add_maker("efEffect::CFireBreath", MakeFireBreath);
  add_maker("efEffect::MakeFireBreath_462", MakeBreathFan);
  for (const std::int32_t id : {114, 115, 116, 117, 158}) add_composition(id, ComposeBolt);
}

}  // namespace tovrane::efEffect
