// The voices' test frame: a program folder with a private home (the registry) and a script
// folder, the sound device with manual mixing, the manual clock for the sound timers, and
// voice files written as WAVE files of a constant sample.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/settings/voice_switches.h"
#include "app/settings/volume_levels.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/registry.h"
#include "platform/sound/dsound.h"
#include "script/state/scene_state.h"
#include "script/sound/back_voices.h"
#include "script/sound/story_voices.h"
#include "script/script_test_fixture.h"
#include "support/sound_device.h"
#include "support/sound_fixtures.h"
#include "tlib/sys/registry_settings.h"

namespace voice_test {

class VoiceTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    device_ = std::make_unique<test_support::SoundDevice>();
    ASSERT_EQ(device_->result(), DS_OK);
    tovrane::Settings() = {};
    tovrane::ComputeChannelLevels();
    Reset();
  }
  void TearDown() override {
    Reset();
    device_.reset();
    tovrane::Settings() = {};
    tovrane::ComputeChannelLevels();
    ScriptTest::TearDown();
  }

  static void Reset() {
    tovrane::script::test::ResetBackVoices();
    tovrane::script::test::SetBackVoiceSeed(nullptr);
    tovrane::script::test::ResetVoiceState();
    tovrane::script::test::ResetSceneState();
    tovrane::Voices() = {};
  }

  // Stores a row's word in section "voice"; call ReadSwitches afterwards.
  static void Store(const char16_t* name, const std::uint32_t value) {
    ASSERT_TRUE(RegWriteValue(tovrane::kVoiceSection, name, REG_DWORD, &value, sizeof value));
  }
  static void ReadSwitches() { tovrane::ReadVoiceSwitches(); }

  // A voice file of `frames` mono 16-bit frames at 22,050 Hz, every sample `amplitude`.
  void Voice(const std::string& name, const int frames = 22050, const std::int16_t amplitude = 4000) const {
    std::vector<std::uint8_t> data;
    for (int i = 0; i < frames; ++i) test_support::PutLe16(data, static_cast<std::uint16_t>(amplitude));
    const auto file = test_support::MakeWave(1, 22050, 16, data);
    WriteLoose("voice/" + name + ".wav", std::string(file.begin(), file.end()));
  }

  // Time passes for the sound timers.
  void Advance(const std::int64_t milliseconds) {
    clock_.AdvanceMilliseconds(milliseconds);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }

  static std::vector<std::int16_t> Mix(const DWORD frames) {
    std::vector<std::int16_t> capture;
    platform::test::MixSound(frames, &capture);
    return capture;
  }

  platform::test::ManualClock clock_;
  std::unique_ptr<test_support::SoundDevice> device_;
};

}  // namespace voice_test
