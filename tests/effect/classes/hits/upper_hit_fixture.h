// The upper hit tests' frame: the spawner tests' device, stand-in textures and known generator
// state, full sound-effect volume with the sounds written down by name instead of played, and the
// effects of a class now in the table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/volume_levels.h"
#include "effect/particles/spawner_fixture.h"
#include "effect/runtime/effect_table.h"
#include "effect/sound/effect_sound.h"

class UpperHitTest : public SpawnerTest {
 protected:
  void SetUp() override {
    SpawnerTest::SetUp();
    saved_levels_ = tovrane::VolumeLevels();
    tovrane::VolumeLevels().sound = tovrane::kFullVolume;
    tovrane::efEffect::test::SetEffectSoundPlayer([this](const WCHAR* path, LONG, DWORD, float) {
      std::string name = platform::Utf16ToUtf8(path);
      name.erase(0, name.find_last_of("\\/") + 1);
      sounds_.push_back(name.substr(0, name.rfind('.')));
      return HRESULT{0};
    });
  }
  void TearDown() override {
    ResetEffectRuntime();
    tovrane::efEffect::test::SetEffectSoundPlayer({});
    tovrane::VolumeLevels() = saved_levels_;
    SpawnerTest::TearDown();
  }

  // The effects of the class in the table, in table order.
  template <class Effect>
  static std::vector<Effect*> Live() {
    std::vector<Effect*> found;
    for (tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
      if (auto* const match = dynamic_cast<Effect*>(effect)) found.push_back(match);
    }
    return found;
  }

  // The sounds played so far, by name ("ef073").
  const std::vector<std::string>& Sounds() const { return sounds_; }

 private:
  tovrane::ChannelLevels saved_levels_{};
  std::vector<std::string> sounds_;
};
