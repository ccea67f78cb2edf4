// A recording maker for effects spawned by name (glows, puffs): registered under a name in place
// of the effect library's maker, it writes down each spawn with its point, size and whether it
// joined effect group 2, and makes nothing.
#pragma once

#include <string>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "effect/factory/effect_makers.h"

namespace test_support {

struct spawned_effect_t {
  std::string maker;
  D3DXVECTOR3 position;
  float scale;
  bool group_2;
};

// The spawns recorded since the test last cleared the list.
inline std::vector<spawned_effect_t>& SpawnedEffects() {
  static std::vector<spawned_effect_t> spawned;
  return spawned;
}

template <const char* Name>
tovrane::CEffect* RecordSpawn(const tovrane::EffectRequest& request, const tovrane::efEffect::FactoryArgs& args) {
  SpawnedEffects().push_back(
      {Name, args.position, request.scale, tovrane::core::effect_table_state().join_group_2 != 0});
  return nullptr;
}

inline constexpr char white_glow_maker[] = "efEffect::SpawnWhiteGlow";

}  // namespace test_support
