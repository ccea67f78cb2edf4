// The element effect tests' frame: the spawner tests' device, textures and known generator
// state, with a look into the effect table for whether an effect still runs and which effects
// of a class it holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "effect/particles/spawner_fixture.h"
#include "effect/runtime/effect_table.h"

class ElementEffectTest : public SpawnerTest {
 protected:
  static bool Alive(const tovrane::CEffect* effect) {
    const auto& entries = tovrane::EffectTable::Instance().entries;
    return std::find(entries.begin(), entries.end(), effect) != entries.end();
  }

  // The lowest and highest alpha byte the particles start with.
  static std::pair<std::uint32_t, std::uint32_t> StartAlphas(const std::vector<tovrane::CBillboard*>& particles) {
    std::uint32_t low = 255, high = 0;
    for (const tovrane::CBillboard* particle : particles) {
      low = std::min(low, particle->start.color >> 24);
      high = std::max(high, particle->start.color >> 24);
    }
    return {low, high};
  }

  // The effects of the class in the table, in slot order.
  template <class Effect>
  static std::vector<Effect*> EffectsOf() {
    std::vector<Effect*> found;
    for (tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
      if (auto* typed = dynamic_cast<Effect*>(effect)) found.push_back(typed);
    }
    return found;
  }
};
