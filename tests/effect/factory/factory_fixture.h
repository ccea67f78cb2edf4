// The factory tests' frame: the effect device, a recording sound player, the maker registry put
// back around each case, and recording makers that note every call (name, request, arguments
// and the create-in-group-2 switch at that moment) together with the sounds, in one event list.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/settings/volume_levels.h"
#include "core/scene3d/effect_runtime.h"
#include "effect/classes/hits/smoke_test.h"
#include "effect/effect_device_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/sound/effect_sound.h"
#include "platform/kernel/strings.h"

struct MakerCall {
  std::string name;
  tovrane::EffectRequest request;
  tovrane::efEffect::FactoryArgs args;
  bool in_group_2;
  RecordingEffect* made;
};

namespace factory_recording {
inline std::vector<MakerCall> calls;
inline std::vector<std::string> events;  // "make <name>" and "sound <path>" in order
inline bool register_made = true;        // whether the recording makers register their effects
inline std::array<std::string, 16> names;
inline std::size_t names_used = 0;
inline std::function<void(RecordingEffect&)> on_make;  // runs on each made effect

template <std::size_t I>
tovrane::CEffect* Recorder(const tovrane::EffectRequest& request, const tovrane::efEffect::FactoryArgs& args) {
  auto* made = new RecordingEffect(16, register_made ? 1 : 0, args.start);
  if (on_make) on_make(*made);
  calls.push_back({names[I], request, args, tovrane::core::effect_table_state().join_group_2 != 0, made});
  events.push_back("make " + names[I]);
  return made;
}
template <std::size_t... I>
constexpr std::array<tovrane::efEffect::EffectMaker, sizeof...(I)> Recorders(std::index_sequence<I...>) {
  return {&Recorder<I>...};
}
inline constexpr auto kRecorders = Recorders(std::make_index_sequence<16>());
}  // namespace factory_recording

class FactoryTest : public EffectDeviceTest {
 protected:
  void SetUp() override {
    EffectDeviceTest::SetUp();
    tovrane::efEffect::test::ResetEffectMakers();
    calls.clear();
    events.clear();
    register_made = true;
    saved_levels_ = tovrane::VolumeLevels();
    tovrane::VolumeLevels().sound = tovrane::kFullVolume;
    tovrane::efEffect::test::SetEffectSoundPlayer([](const WCHAR* path, LONG, DWORD, float) {
      events.push_back("sound " + platform::Utf16ToUtf8(path));
      return HRESULT{0};
    });
  }
  void TearDown() override {
    tovrane::efEffect::test::ResetEffectMakers();
    tovrane::VolumeLevels() = saved_levels_;
    EffectDeviceTest::TearDown();
  }

  // Registers a recording maker under each name.
  static void Record(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      ASSERT_LT(factory_recording::names_used, factory_recording::names.size());
      factory_recording::names[factory_recording::names_used] = name;
      tovrane::efEffect::RegisterEffectMaker(name, factory_recording::kRecorders[factory_recording::names_used]);
      ++factory_recording::names_used;
    }
  }

  static std::vector<const MakerCall*> CallsOf(const std::string& name) {
    std::vector<const MakerCall*> found;
    for (const MakerCall& call : calls) {
      if (call.name == name) found.push_back(&call);
    }
    return found;
  }

  // The placeholders in the table.
  static std::vector<tovrane::efEffect::CSmokeTest*> Placeholders() {
    std::vector<tovrane::efEffect::CSmokeTest*> found;
    for (tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
      if (auto* smoke = dynamic_cast<tovrane::efEffect::CSmokeTest*>(effect)) found.push_back(smoke);
    }
    return found;
  }

  static tovrane::EffectRequest Request(const int id, const D3DXVECTOR3& position = {1.0f, 2.0f, 3.0f}) {
    tovrane::EffectRequest request;
    request.id = id;
    request.position = position;
    return request;
  }

  static inline std::vector<MakerCall>& calls = factory_recording::calls;
  static inline std::vector<std::string>& events = factory_recording::events;
  static inline bool& register_made = factory_recording::register_made;

 private:
  tovrane::ChannelLevels saved_levels_{};

 public:
  // Each case starts with no recorder names taken.
  FactoryTest() { factory_recording::names_used = 0; }
};
