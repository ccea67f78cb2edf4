// The element effect tests' frame: the spawner tests' device, textures and known generator
// state, with a look into the effect table for whether an effect still runs and which effects
// of a class it holds.
#pragma once

#include <algorithm>
#include <vector>

#include "effect/particles/spawner_fixture.h"
#include "effect/runtime/effect_table.h"

class ElementEffectTest : public SpawnerTest {
 protected:
  static bool Alive(const tovrane::CEffect* effect) {
    const auto& entries = tovrane::EffectTable::Instance().entries;
    return std::find(entries.begin(), entries.end(), effect) != entries.end();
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
